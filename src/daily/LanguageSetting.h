// The settings page's language entry: its label shows the chosen language ("语言：中文" /
// "语言：English", drawn in that language), and pressing it switches to the next one, kept in the
// save data under "Language" so the next start opens in it. The choice changes only what is
// drawn: every text keeps its Chinese source.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"

inline constexpr const char* kLanguagePrefKey = "Language";

class LanguageSetting : public bc::Behaviour {
 public:
  bc::Text* label = nullptr;

  static void describe(bc::Fields<LanguageSetting>& f);

  void onCreate() override;
  void NextLanguage();

 private:
  void showChoice();
};
