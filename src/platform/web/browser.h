// What the web build asks of the page around it (emscripten only):
//
// runMainLoop(frame) hands the frame loop to the browser: frame() runs once per animation frame
// and must return without waiting; when it returns false the loop stops. It does not return: the
// caller's locals live on, as the browser keeps calling (emscripten's simulated infinite loop).
//
// outputLatency() is what the browser adds after the audio callback (AudioContext.baseLatency +
// outputLatency, in seconds; 0 until the context runs and reports it).
// sceneShown(name) tells the page which scene the game shows: it holds a screen wake lock while a
// stage plays (and takes it again when it becomes visible), and keeps the name for its tests.
// bc_web_back() (called by the page on the back gesture) is the Android back key: Escape.
// persistFiles() writes the saved files (IDBFS, mounted by the page at startup) to IndexedDB; a
// call while a write is under way queues one more, so the last write always reaches IndexedDB.
#pragma once

#include <functional>
#include <string>

namespace bc::web {

[[noreturn]] void runMainLoop(std::function<bool()> frame);
double outputLatency();
void sceneShown(const std::string& name);
void persistFiles();

}  // namespace bc::web
