// MainLine: the runner of a stage scene.
//
// One per stage, on the runner object (its collider tagged "MainCar", with a gravity body). At
// creation it copies the chosen car under itself, stands at the checkpoint held in the shared
// state, cues the music to that checkpoint's time plus the timing offset, and places the camera.
// The first allowed tap starts the music and the drive; later taps turn it (two absolute headings
// with KeepFoward, or a fixed turn per tap without); slide sections switch to hold mode, where the
// press must be held. A Wall contact or a broken hold ends the run once and reports the
// completion rate to the run pages.
//
// Creation order in the scene: MainLineInit before the runner, Follow after it.
//
// Reading the run from outside (the autoplayer, the report): every member below is public and the
// runner is MainLine::instance. Tools read these and never write them:
//   start / over / win / down     the run's state (see onUpdate for what each gates)
//   commonClick, checkLongClick   hold mode of a slide section and whether the hold is enforced
//   controlFlg                    false while a timing hint blocks turns
//   NowForward, headingAfterTurn()  the heading now and the one the next turn gives
//   MainLineSpeed                 world units per second along the runner's forward axis
//   StartAudio                    the music: its position is the run's clock
//   starsInScene()                star markers the stage held when the runner was created
//   turnErrors()                  how early (< 0) or late each turn's tap was, seconds
//
// Timing. The run advances by the run clock (the music while it plays), and a tap counts at its
// own time, not at the frame that saw it: the runner is moved back along its heading to where it
// was at the tap's run time, turned there, and moved on along the new heading for the rest of the
// step. A tap stamped later than the step being run (a hitch caught up in several steps) waits for
// the step that reaches it. Each turn made while the music plays keeps its error: the tap's music
// time minus the music time at which the runner reaches the nearest turn marker ahead (marker
// time plus the timing offset, so the offset itself is no error).
// The track markers (run/TrackMarkers.h) are plain behaviours on trigger volumes; findInScene<T>
// (run/TrackQuery.h) lists them.
#pragma once

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/behaviour/behaviour.h"
#include "platform/image/picture.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"
#include "replay/Replay.h"
#include "runpages/RunnerLink.h"

class MainLine : public bc::Behaviour, public RunnerLink {
 public:
  static inline MainLine* instance = nullptr;

  float BaseSpanTime = 0;

  bc::Vec3 checkPoint0Vector{0};
  float checkPoint0Time = 0;
  bc::Vec3 InitCarmera0Vector{0};
  bc::Vec3 InitCarmera0Roation{0};
  bool checkPoint0TargetInit = true;
  float checktPoint0SmoothTime = 0.5f;

  bc::Vec3 checkPoint1Vector{0};
  float checkPoint1Time = 0;
  bc::Vec3 InitCarmera1Vector{0};
  bc::Vec3 InitCarmera1Roation{0};
  bool checkPoint1TargetInit = true;
  float checktPoint1SmoothTime = 0.5f;

  bc::Vec3 checkPoint2Vector{0};
  float checkPoint2Time = 0;
  bc::Vec3 InitCarmera2Vector{0};
  bc::Vec3 InitCarmera2Roation{0};
  bool checkPoint2TargetInit = true;
  float checktPoint2SmoothTime = 0.5f;

  bc::Vec3 InitCarmeraVector{0};
  bc::Vec3 InitCarmeraRoation{0};
  bc::Object* lightObj = nullptr;
  bc::Object* CarmeraObject = nullptr;
  bool KeepFoward = true;
  bc::Vec3 ChangeVector{0};
  bc::Vec3 Block_Foward1{0};
  bc::Vec3 Block_Foward2{0};
  bc::Vec3 Block_Foward3{0};
  bc::Vec3 NowForward{0};
  bc::AudioSource* StartAudio = nullptr;
  bool down = true;
  bool start = false;
  bool controlFlg = false;
  bool over = false;
  bool win = false;
  float clipLength = 0;
  float clipCurrent = 0;

 private:
  struct TweenParams {
    bc::Vec3 to{0};
    bc::TweenOptions options;
  };
  TweenParams bodyMoveParam;

 public:
  bc::Object* CarObjTemp = nullptr;
  bc::Object* MainBody = nullptr;
  int moveTarget = 0;
  float MainLineSpeed = 0;
  bc::Template ClickEffect;
  bc::UiImage* lightImage = nullptr;
  std::shared_ptr<const bc::Picture> lightSprite0;
  std::shared_ptr<const bc::Picture> lightSprite1;
  bool commonClick = true;
  bool checkLongClick = false;
  bool corFlg = false;
  int checkNumber = 0;

  // The car copied when none was chosen before the stage opened (a stage started on its own):
  // the first car of the game's car list.
  bc::Template defaultCarObj;

 private:
  int LongClickTimes = 0;
  int clickTime = 0;
  int starsInScene_ = 0;
  // The "减少动态效果" setting, read once: it is changed at home only, never during a stage.
  bool reduceMotion_ = false;
  float offset_ = 0;                 // the timing offset, seconds
  glm::dvec3 exact_{0};              // the position drive() keeps; its float is the object's
  float nextSpeed_ = 0;              // a speed change ahead of the runner...
  double speedChangeIn_ = -1;        // ...this far along its heading (< 0: none)
  std::vector<double> pendingTaps_;  // run times of taps the runner has not reached yet
  // Run time of a release the runner has not reached yet (NaN: none).
  double pendingRelease_ = std::numeric_limits<double>::quiet_NaN();
  std::vector<float> turnTimes_;  // music times of the turns ahead of the start, in order
  size_t nextTurn_ = 0;
  std::vector<float> turnErrors_;
  std::optional<double> musicAtEnd_;
  glm::dvec3 endPosition_{0}, endForward_{0};
  double endSpeed_ = 0;
  double runAtEnd_ = 0;
  double drivenTo_ = 0;  // the run time the runner's position belongs to  // the run clock's time
                         // at the end (past the music's end it runs on)
  replay::Replay record_;
  bool recordFinished_ = false;
  bool countingIn_ = false;
  double nextPathSample_ = 0;
  bc::Object* ghost_ = nullptr;
  replay::Replay ghostRun_;
  std::string ghostNote_;

 public:
  static void describe(bc::Fields<MainLine>& f);

  ~MainLine() override;

  void onCreate() override;
  void onUpdate() override;
  void onContactBegin(const bc::Contact& c) override;
  void onContactStay(const bc::Contact& c) override;
  void onContactEnd(const bc::Contact& c) override;

  void doCollisionGameOver();
  void gameoverAni();
  void GameOver();
  void GameStart();
  void GameContinue() override;
  void UpdateMainCarAni(int status);
  void pauseCarAni();
  void resumeCarAni();
  void getCurrentTimesHandler();
  void LightObjSwitch(bool isLight) override;
  // The run pages stop the runner once their result page has faded in.
  void setOver(bool isOver) override { over = isOver; }
  bool running() const override { return start && !over && !win; }
  bc::AudioSource* music() override { return StartAudio; }
  void restart() override;
  std::string resultNote() const override { return ghostNote_; }
  void watchReplay() override;
  // The run the success page's "回放" asked to watch; the replay player takes it (a static slot:
  // it outlives the scene reload).
  static inline std::optional<replay::Replay> watchedRun;
  // The translucent car driving the stage's best run, or null (no best yet, the setting off,
  // practice or a replay).
  const bc::Object* ghost() const { return ghost_; }

  // The heading (world Euler angles) the next turn gives, without turning.
  bc::Vec3 headingAfterTurn() const;
  int starsInScene() const { return starsInScene_; }
  const std::vector<float>& turnErrors() const override { return turnErrors_; }
  // MainLineSpeed becomes `speed` from the moment the runner passes `point` (a point on its line;
  // one it passed already counts from when it did).
  void changeSpeedAt(float speed, bc::Vec3 point);
  // Keeps where the music stood when the run ended (a fail or the Ending), before it is stopped
  // and rewound; the first call of a run counts.
  void noteRunEnd();
  // The music position now, or where it stood at the run's end.
  double musicPosition() const;
  // Where the runner stands (stood) at run time `t` near the run's end (the music position, or
  // past the music's end the run clock's), reckoned along its last heading: the same point
  // whichever frame saw the end.
  std::array<double, 3> positionAtMusic(double t) const;
  // The run clock's time at the run's end (0 while it runs).
  double runTimeAtEnd() const { return runAtEnd_; }
  // The run's end for its replay: the success page (Ending) and a fail call this once.
  void finishRun(bool success, int rate);
  // What this run recorded so far (its events; the end once finished).
  const replay::Replay& record() const { return record_; }

 private:
  void turn();
  // Turns as of run time `runTime` within this frame's step.
  void turnAt(double runTime);
  // Drives `seconds` along the heading (back when negative). The runner keeps its position in
  // double precision: thousands of float steps would drift milliseconds off the music.
  void drive(double seconds);
  void handleTap(double runTime);
  // What the tap that starts the run does: the music and the drive begin.
  void beginRun();
  // A practice retry: one bar counted in, then the run starts by itself.
  bc::Routine CountIn();
  void recordTurnError(double runTime);
  void recordInput(const bc::InputState& input, double stepEnd);
  void startRecord(float offset);
  void samplePath(double runTime);
  void makeGhost();
  void driveGhost();
  // How this run's timing compares with the ghost's at each checkpoint passed and at the end.
  std::string compareWithGhost(const std::vector<float>& checkpointTimes) const;
  bc::Routine StartClickEffect(bc::Vec3 position, bool longClick);
  bc::Routine ListenLongClick();
  bc::Vec3 nextNowForward() const;
};
