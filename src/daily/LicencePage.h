// The settings page's "关于与许可" page: the licences of the soundfont, the fonts and the
// libraries, from the game's data (about/licences.txt, the same text the package installs as its
// copyright file). A missing file is logged and the page says so.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"

class LicencePage : public bc::Behaviour {
 public:
  bc::Object* Page = nullptr;
  bc::Text* LicenceText = nullptr;

  static void describe(bc::Fields<LicencePage>& f);

  void Show();
  void Close();
};
