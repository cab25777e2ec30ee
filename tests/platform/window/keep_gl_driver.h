// Keeps the GL driver library mapped until the process ends.
//
// Mesa unloads its driver when the display closes; allocations it never freed then show up in
// LeakSanitizer's report with no module name, so no suppression can match them. Call this while a
// context exists (before the window goes) in processes checked for leaks.
#pragma once

namespace bctest {

void keepGlDriverLoaded();

}  // namespace bctest
