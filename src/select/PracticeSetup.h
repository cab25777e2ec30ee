// The practice page of the home scene (/Canvas/PracticePage), opened by the practice button on a
// stage card (or by a song's "练习" on the songs page): choose the checkpoint (start, 1, 2) and the
// speed (50, 75, 100 %), then start.
//
// A practice start checks what a stage start checks (the record open, the stage built) but spends
// no energy; the stage then runs as practice (GmaeAtribute::runKind): no record, no award, no
// replay. The chosen buttons show in the accent colour, the others dimmed.
#pragma once

#include <array>
#include <optional>

#include "platform/behaviour/behaviour.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets.h"
#include "select/StageStart.h"

class PracticeSetup : public bc::Behaviour {
 public:
  bc::Object* page = nullptr;
  bc::UiImage* checkpoint0 = nullptr;
  bc::UiImage* checkpoint1 = nullptr;
  bc::UiImage* checkpoint2 = nullptr;
  bc::UiImage* speed50 = nullptr;
  bc::UiImage* speed75 = nullptr;
  bc::UiImage* speed100 = nullptr;

  static void describe(bc::Fields<PracticeSetup>& f);
  void onCreate() override;

  void Open();
  // Opens the page for a stage that is no card of the carousel (one of the player's songs).
  void openFor(StageChoice choice);
  void Close();
  void Checkpoint0() { chooseCheckpoint(0); }
  void Checkpoint1() { chooseCheckpoint(1); }
  void Checkpoint2() { chooseCheckpoint(2); }
  void Speed50() { chooseSpeed(50); }
  void Speed75() { chooseSpeed(75); }
  void Speed100() { chooseSpeed(100); }
  void Start();

  int checkpoint() const { return checkpoint_; }
  int speed() const { return speed_; }

 private:
  void chooseCheckpoint(int k);
  void chooseSpeed(int percent);
  void paint();

  std::optional<StageChoice> choice_;  // openFor's stage; the carousel's selection without
  int checkpoint_ = 0;
  int speed_ = 50;
};
