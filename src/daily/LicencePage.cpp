/*
 * Fills the licence text from the game's data on the first opening and afterwards only shows or
 * hides the page.
 */
#include "daily/LicencePage.h"

#include <fstream>
#include <sstream>

#include "platform/assets/assets.h"
#include "platform/log/log.h"

void LicencePage::describe(bc::Fields<LicencePage>& f) {
  f.required("Page", &LicencePage::Page);
  f.required("LicenceText", &LicencePage::LicenceText);
  f.method("Show", &LicencePage::Show);
  f.method("Close", &LicencePage::Close);
}

void LicencePage::Show() {
  // The error message fills the text too, so a failed load is not tried again on the next opening.
  if (LicenceText && LicenceText->text.empty()) {
    const auto file =
        services().assets ? services().assets->resolve("about/licences.txt") : std::nullopt;
    std::ifstream in(file ? *file : std::filesystem::path());
    std::stringstream text;
    text << in.rdbuf();
    // An unresolved path opens nothing, and a file that was found can still fail to open; both end
    // in the message.
    if (file && in) {
      LicenceText->text = text.str();
    } else {
      if (services().log) services().log->error("about: about/licences.txt is missing");
      LicenceText->text = "about/licences.txt is missing";
    }
  }
  if (Page) Page->setActive(true);
}

void LicencePage::Close() {
  if (Page) Page->setActive(false);
}
