/*
 * Steps through the offered languages and keeps the label in line with what the language service
 * reports. The label is redrawn from the service's choice after every press, not from the entry
 * that was tried.
 */
#include "daily/LanguageSetting.h"

#include <string>

#include "platform/lang/catalogue.h"
#include "platform/prefs/prefs.h"

namespace {
// The languages offered, in the order the button steps through them, with their own names.
struct Offered {
  const char* code;
  const char* name;
};
constexpr Offered kOffered[] = {{"zh", "中文"}, {"en", "English"}};
}  // namespace

void LanguageSetting::describe(bc::Fields<LanguageSetting>& f) {
  f.required("label", &LanguageSetting::label);
  f.method("NextLanguage", &LanguageSetting::NextLanguage);
}

void LanguageSetting::onCreate() {
  showChoice();
}

void LanguageSetting::NextLanguage() {
  bc::Languages* languages = services().languages;
  if (!languages) return;
  // A chosen language that is not on offer counts as the first entry.
  size_t at = 0;
  for (size_t i = 0; i < std::size(kOffered); ++i)
    if (languages->chosen() == kOffered[i].code) at = i;
  // A refused language is passed over. From zh, step 1 tries en and step 2 wraps round to zh
  // itself, so the loop ends even if all are refused.
  for (size_t step = 1; step <= std::size(kOffered); ++step) {
    const Offered& next = kOffered[(at + step) % std::size(kOffered)];
    if (languages->choose(next.code)) {
      // Saved only once the service has accepted it.
      if (services().prefs) services().prefs->setString(kLanguagePrefKey, next.code);
      break;
    }
  }
  showChoice();
}

void LanguageSetting::showChoice() {
  if (!label) return;
  const std::string chosen(services().languages ? services().languages->chosen()
                                                : std::string(bc::Languages::kSource));
  const char* name = kOffered[0].name;
  for (const Offered& o : kOffered)
    if (chosen == o.code) name = o.name;
  label->text = std::string("语言：") + name;
}
