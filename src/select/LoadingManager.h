// The loading scene's controller: loads the next scene in the background while a bar counts up
// on a fixed schedule and a small car bobs with turning wheels.
//
// The bar does not follow the load: 25 %/s to 40, a 0.2 s pause, 50 %/s to 98, a 0.2 s pause,
// then 100 % and the switch, so the scene lasts at least about 3.2 s. The loaded scene is held
// back until then and switched in as soon as it is ready.
//
// nextSceneName is set by the stage start before it loads "Loading"; a name that is not a scene
// of the build is logged and "MainPage" is loaded instead, as is a scene that fails to build.
#pragma once

#include <memory>
#include <string>

#include "platform/behaviour/behaviour.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/widgets.h"

class LoadingManager : public bc::Behaviour {
 public:
  static constexpr const char* kFirstNextScene = "MainPage";
  static inline std::string nextSceneName = kFirstNextScene;

  static constexpr float kWheelSpeed = -120.0f;  // degrees per second about z
  static constexpr float kBobHeight = 6.0f;
  static constexpr float kBobTime = 0.5f;

  std::shared_ptr<bc::AsyncSceneLoad> operation;
  bc::Slider* slider = nullptr;   // scene-set
  bc::Object* fillObj = nullptr;  // scene-set: holds the fill Image
  bc::UiImage* m_Image = nullptr;
  bc::Text* proText = nullptr;  // scene-set
  float currentProcess = 0;
  float processSpeed = 25;
  bc::Object* CarBodyObj = nullptr;    // scene-set
  bc::Object* CarWheel1Obj = nullptr;  // scene-set
  bc::Object* CarWheel2Obj = nullptr;  // scene-set

  static void describe(bc::Fields<LoadingManager>& f);

  void onCreate() override;
  void onUpdate() override;

  bc::Routine AsyncLoading();

 private:
  void showProcess();
};
