// The notice dialog, also the game's general text dialog (a notice's title and text, the about
// text of the settings page). Opens and closes by the dialog convention: the panel grows to full
// size in 0.4 s and shrinks away in 0.2 s, after which the page hides.
#pragma once

#include <string>

#include "dialogs/DialogAnimation.h"
#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"

class MessaageDialogManager : public bc::Behaviour {
 public:
  static inline MessaageDialogManager* instance = nullptr;

  bc::Object* MessagePage = nullptr;  // the full-screen layer
  bc::Object* DialogObj = nullptr;    // the panel that grows and shrinks
  ScaleAniArgs openAniArgs;
  ScaleAniArgs closeAniArgs;
  bc::Text* TitleText = nullptr;
  bc::Text* InfoText = nullptr;

  static constexpr float kCloseTime = 0.2f;

  static void describe(bc::Fields<MessaageDialogManager>& f);

  ~MessaageDialogManager() override;
  void onCreate() override;

  void ShowDialog(const std::string& title, const std::string& info);
  void CloseHandler();
  void HiddenDialog();

 private:
  void OnCompleteAni();
};
