// The confirm dialog: a title, a text, a main button and a close control. In close mode the main
// button closes it; in confirm mode it charges the stored cost in diamonds, refreshes the home
// top bar and runs the caller's action, or turns into the shortage notice when the diamonds do
// not suffice. One per scene that shows notices or sells something.
#pragma once

#include <functional>
#include <string>

#include "dialogs/DialogAnimation.h"
#include "platform/behaviour/behaviour.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets.h"

class HintManager : public bc::Behaviour {
 public:
  static inline HintManager* instance = nullptr;

  bc::Object* HintPage = nullptr;      // the full-screen layer
  bc::Object* AddDialogObj = nullptr;  // the panel that grows and shrinks
  bc::Text* TitleText = nullptr;
  bc::Text* InfoText = nullptr;
  bc::Text* ButtonText = nullptr;

  bool mIsButton = false;
  int mCostNum = 0;
  std::function<void()> mActionListener;

  ScaleAniArgs openAniArgs;
  ScaleAniArgs closeAniArgs;

  static constexpr float kCloseTime = 0.1f;

  static void describe(bc::Fields<HintManager>& f);

  ~HintManager() override;
  void onCreate() override;

  void ShowDialog(const std::string& title, const std::string& info, int costNum, bool isButton,
                  std::function<void()> listener);
  void ButtonHandler();
  void CloseHandler();
  void HiddenDialog();
  void OnCompleteAni();
};

void registerDialogComponents(bc::ComponentRegistry& registry);
