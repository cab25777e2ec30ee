// PauseManager: pauses a running stage and brings it back.
//
// Escape, the window losing focus or being minimised, and the audio device going away pause a run
// that has started and not ended: the music stops where the run is, and the run clock holds, so
// the runner, the scenery's tweens and the routines stop with it. The pause page shows why.
// Resume counts 3-2-1 on the stage's beat (frame time, the music being silent), then the music and
// the run go on from exactly where they stopped. Restart reloads the stage, Home opens the home
// scene. Escape on the pause page resumes. Leaving the scene lets the run clock go.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"

class PauseManager : public bc::Behaviour {
 public:
  static inline PauseManager* instance = nullptr;

  bc::Object* pausePage = nullptr;
  bc::Object* buttons = nullptr;  // hidden while counting in
  bc::Text* reasonText = nullptr;
  bc::Text* countText = nullptr;
  float beatSeconds = 0.5f;

  static void describe(bc::Fields<PauseManager>& f);
  ~PauseManager() override;

  void onCreate() override;
  void onUpdate() override;

  // Why a run pauses; the page says it.
  enum class Reason { Asked, FocusLost, AudioLost };
  void Pause(Reason why);
  void Resume();
  void Restart();
  void GoHome();

  bool paused() const { return paused_; }
  bool countingIn() const { return countInFrom_ >= 0; }

 private:
  void hold(bool on);
  void finishResume();

  bool paused_ = false;
  double countInFrom_ = -1;  // frame time the count-in began
};
