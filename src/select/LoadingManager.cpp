/*
 * Drives the loading screen: onCreate resets the bar and, in the scene named Loading, starts
 * AsyncLoading, which loads the next scene in the background. The percentage is timed, not
 * measured: currentProcess climbs by processSpeed in two stretches, and the loaded scene is held
 * back until the bar has finished. onUpdate turns the wheels independently of the load. A missing
 * or failed scene leads to kFallbackScene.
 */
#include "select/LoadingManager.h"

#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/object/object.h"
#include "platform/scene/world.h"

namespace {
constexpr const char* kFallbackScene = "MainPage";
}

void LoadingManager::describe(bc::Fields<LoadingManager>& f) {
  f.required("slider", &LoadingManager::slider)
      .required("fillObj", &LoadingManager::fillObj)
      .required("proText", &LoadingManager::proText)("CarBodyObj", &LoadingManager::CarBodyObj)(
          "CarWheel1Obj", &LoadingManager::CarWheel1Obj)("CarWheel2Obj",
                                                         &LoadingManager::CarWheel2Obj);
}

void LoadingManager::onCreate() {
  m_Image = fillObj ? fillObj->get<bc::UiImage>() : nullptr;
  if (slider) {
    slider->maxValue = 1;
    slider->value = 0;
  }
  if (m_Image) m_Image->fillAmount = 0;

  if (services().scenes->activeName() == "Loading") startRoutine(AsyncLoading());

  if (CarBodyObj)
    tweens().move(*CarBodyObj, CarBodyObj->position() + bc::Vec3{0, kBobHeight, 0},
                  {.time = kBobTime, .ease = bc::Ease::Linear, .loop = bc::Loop::PingPong});
}

void LoadingManager::onUpdate() {
  const float turn = deltaTime() * kWheelSpeed;
  if (CarWheel1Obj) CarWheel1Obj->rotateLocal({0, 0, turn});
  if (CarWheel2Obj) CarWheel2Obj->rotateLocal({0, 0, turn});
}

bc::Routine LoadingManager::AsyncLoading() {
  bc::SceneManager* scenes = services().scenes;
  std::string name = nextSceneName;
  if (!scenes->has(name)) {
    // The loader would fail and leave the player on this bar for good.
    if (auto* log = services().log)
      log->error("LoadingManager: no scene named " + bc::cappedForLog(name) + ", loading " +
                 kFallbackScene);
    name = kFallbackScene;
  }
  operation = scenes->loadAsync(name);
  // Keeps a scene that is ready early from switching in while the bar still runs; released below
  // at 100%.
  operation->allowSceneActivation = false;

  while (currentProcess < 40) {
    currentProcess += processSpeed * deltaTime();
    showProcess();
    co_await bc::endOfFrame();
  }
  co_await bc::waitSeconds(0.2);
  // The second stretch runs at twice the speed. A frame's step can carry the value a little past
  // 98 before the loop ends.
  while (currentProcess < 98) {
    currentProcess += 2 * processSpeed * deltaTime();
    showProcess();
    co_await bc::endOfFrame();
  }
  co_await bc::waitSeconds(0.2);

  if (m_Image) m_Image->fillAmount = 1;
  if (proText) proText->text = "100%";
  operation->allowSceneActivation = true;

  // A scene that exists but does not build never switches in: go home rather than stay here.
  while (!operation->done()) {
    if (operation->failed()) {
      if (auto* log = services().log)
        log->error("LoadingManager: " + bc::cappedForLog(name) + " failed to load, loading " +
                   kFallbackScene);
      // If the fallback itself failed, asking for it again would only repeat the failure, so the
      // routine just ends.
      if (name != kFallbackScene) scenes->load(kFallbackScene);
      co_return;
    }
    co_await bc::nextFrame();
  }
}

void LoadingManager::showProcess() {
  if (m_Image) m_Image->fillAmount = currentProcess / 100;
  if (proText) proText->text = std::to_string(static_cast<int>(currentProcess)) + "%";
}
