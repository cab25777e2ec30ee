// HelpLineManager: the guide line, a row of hidden markers along the track that are revealed a
// few at a time just ahead of the runner. How far ahead depends on the car's guide-line length
// (GmaeAtribute::carHelpLineNum): 3 markers, 4, 5 or 6 for lengths 3, 4 and 5, the whole line at
// once for 6. Markers are never hidden again. The run pages show or hide the line as a whole.
#pragma once

#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"

class HelpLineManager : public bc::Behaviour {
 public:
  std::vector<bc::Object*> pointsList;
  // The runner object (named as the scene names it; the class is ::MainLine).
  bc::Object* MainLine = nullptr;
  // The track advances toward +x (true) or -x (false); it always advances toward +z.
  bool target = true;

  static void describe(bc::Fields<HelpLineManager>& f) {
    f("pointsList", &HelpLineManager::pointsList)("MainLine", &HelpLineManager::MainLine)(
        "target", &HelpLineManager::target);
  }

  void onCreate() override;
  void onUpdate() override;

  int index() const { return currentIndex; }

 private:
  void show(int i);

  bool listenerFlg = true;
  int currentIndex = 0;
};
