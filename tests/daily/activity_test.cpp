// The daily activity: the picture from the real notice server, the reward after a finished video,
// the taken marker, and every failed picture paying the smaller reward.
#include <gtest/gtest.h>

#include <string>

#include "daily/ActivityDialogManager.h"
#include "daily/notice_servers.h"
#include "platform/ads/ads.h"
#include "platform/ui/widgets.h"

namespace {

using bc::ShowResult;
using dailytest::DailyHome;
using dailytest::FaultServer;

const char* kPage = "/Canvas/ActivityPage";
const char* kGet = "/Canvas/ActivityPage/Panel/Get";
const char* kTaken = "/Canvas/ActivityPage/Panel/Taken";

struct Activity : DailyHome {
  ActivityDialogManager& activity() { return *ActivityDialogManager::instance; }
  // Ready means the picture request is settled, not that it succeeded: the failure cases wait on
  // this too and then find the smaller reward. The null check allows polling before a controller
  // exists.
  bool pictureReady() { return ActivityDialogManager::instance && activity().netReady; }
  const bc::UiImage& picture() {
    return *t.obj("/Canvas/ActivityPage/Panel/Picture").get<bc::UiImage>();
  }
  void openActivity() {
    click("/Canvas/HomeButtons/Activity");
    seconds(0.5);
  }
  // Presses the take button and lets the video run to its result.
  void takeReward() {
    click(kGet);
    seconds(0.2);
  }
  void openWithNoticeServer() {
    const int port = dailytest::noticeServerPort();
    ASSERT_GT(port, 0) << "the notice server is not running: run this suite through ctest";
    // The Http and the port must be set before the scene loads, because the new controller starts
    // fetching without any further call from the test.
    useHttp();
    useNoticePort(port);
    openHome();
    ASSERT_TRUE(framesUntil([&] { return pictureReady(); }));
  }
};

TEST_F(Activity, ThePictureArrivedSoAFinishedVideoPaysTwoHundredOnceADay) {
  setDate("2026-04-10T10:00:00");
  openWithNoticeServer();
  EXPECT_EQ(activity().getMainZuanshi, 200);
  ASSERT_TRUE(picture().sprite);
  EXPECT_EQ(picture().sprite->width(), 900);
  EXPECT_EQ(picture().sprite->height(), 600);
  EXPECT_EQ(netErrorLines(), 0) << lastNetError();

  openActivity();
  EXPECT_TRUE(active(kGet));
  EXPECT_FALSE(active(kTaken));
  const int diamonds = pref("MainZuanshi");
  // A plain click runs a single frame, so the dialog can be checked before the video's result;
  // takeReward would run past it.
  click(kGet);
  EXPECT_FALSE(active(kPage)) << "the dialog goes at once, before the video";
  seconds(0.2);
  EXPECT_EQ(ads.shown().size(), 1u);
  EXPECT_EQ(pref("MainZuanshi"), diamonds + 200);
  // The taken marker is the date of the test's clock, which is why moving the clock on by a day
  // offers the reward again.
  EXPECT_EQ(t.prefs.getString("ActivityDate", ""), "2026-04-10");
  EXPECT_EQ(text("/Canvas/TopBar/Zuanshi"), std::to_string(diamonds + 200));

  openActivity();
  EXPECT_FALSE(active(kGet));
  EXPECT_TRUE(active(kTaken));

  // A new home scene the same day still shows the reward taken; the next day offers it again.
  openHome();
  ASSERT_TRUE(framesUntil([&] { return pictureReady(); }));
  openActivity();
  EXPECT_TRUE(active(kTaken));
  EXPECT_FALSE(active(kGet));
  setDate("2026-04-11T10:00:00");
  openHome();
  ASSERT_TRUE(framesUntil([&] { return pictureReady(); }));
  openActivity();
  EXPECT_TRUE(active(kGet));
  EXPECT_FALSE(active(kTaken));
}

TEST_F(Activity, AFailedPicturePaysOneHundred) {
  struct Case {
    const char* name;
    int status;        // of the picture reply; 0: no server at all
    const char* body;  // nullptr: the staged picture
    // Lowered only in the last row, where the staged picture itself is fine and the size limit
    // alone makes it fail.
    int maxImageDimension;
  };
  const Case cases[] = {
      {"refused connection", 0, "", 4096},
      {"error status", 404, "not found", 4096},
      {"not a picture", 200, "<html>活动</html>", 4096},
      {"truncated picture", 200, "\xff\xd8\xff\xe0", 4096},
      {"over the picture cap", 200, nullptr, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultServer server(FaultServer::emptyList,
                       [&](const httplib::Request& req, httplib::Response& res) {
                         // Tested first, so a row without a body never uses its status.
                         if (!c.body) return FaultServer::stagedPicture(req, res);
                         res.status = c.status;
                         res.set_content(c.body, "image/jpeg");
                       });
    useHttp({.maxImageDimension = c.maxImageDimension});
    // The first row gets a port that refuses connections; the server of that round stays unused.
    useNoticePort(c.status == 0 ? dailytest::refusedPort() : server.port());
    // The previous round was paid and stored today's date, which would hide the take button in
    // this one.
    t.prefs.setString("ActivityDate", "");
    // Keeps the error lines of earlier rounds out of the count below.
    t.log.clear();
    openHome();
    ASSERT_TRUE(framesUntil([&] { return pictureReady(); }));
    // A failed picture still ends the wait and offers a reward, 100 instead of 200.
    EXPECT_EQ(activity().getMainZuanshi, 100);
    EXPECT_FALSE(picture().sprite) << "the image keeps what the scene gave it";
    EXPECT_GE(netErrorLines(), 1);

    openActivity();
    ASSERT_TRUE(active(kGet));
    const int diamonds = pref("MainZuanshi");
    takeReward();
    EXPECT_EQ(pref("MainZuanshi"), diamonds + 100);
  }
}

TEST_F(Activity, OpenedBeforeTheReplyShowsNoButtonUntilItArrives) {
  FaultServer server(FaultServer::emptyList,
                     [&](const httplib::Request& req, httplib::Response& res) {
                       // Keeps the reply back until release() below, so the page can be opened
                       // while the request is still pending.
                       server.hold();
                       FaultServer::stagedPicture(req, res);
                     });
  useHttp();
  useNoticePort(server.port());
  openHome();
  openActivity();
  EXPECT_TRUE(active(kPage));
  EXPECT_FALSE(active(kGet));
  EXPECT_FALSE(active(kTaken));
  click(kGet);  // a hidden button takes no click
  EXPECT_TRUE(ads.shown().empty());

  server.release();
  ASSERT_TRUE(framesUntil([&] { return pictureReady(); }));
  // The page was not reopened: the arriving reply itself has to bring up the button on the open
  // dialog.
  EXPECT_TRUE(active(kPage));
  EXPECT_TRUE(active(kGet));
  EXPECT_FALSE(active(kTaken));
  EXPECT_EQ(activity().getMainZuanshi, 200);
}

TEST_F(Activity, AVideoNotWatchedToTheEndPaysNothing) {
  struct Case {
    const char* name;
    bool ready;
    ShowResult result;
  };
  const Case cases[] = {
      {"skipped", true, ShowResult::Skipped},
      {"failed", true, ShowResult::Failed},
      {"not ready", false, ShowResult::Finished},
  };
  FaultServer server;
  useHttp();
  useNoticePort(server.port());
  openHome();
  ASSERT_TRUE(framesUntil([&] { return pictureReady(); }));
  // All rows share one scene and one day. That works because nothing is paid: the date marker
  // stays empty and the button returns.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ads.setReady(c.ready);
    ads.queueResult(c.result);
    openActivity();
    const int diamonds = pref("MainZuanshi");
    takeReward();
    EXPECT_FALSE(active(kPage));
    EXPECT_EQ(pref("MainZuanshi"), diamonds);
    EXPECT_EQ(t.prefs.getString("ActivityDate", ""), "");
    openActivity();
    EXPECT_TRUE(active(kGet)) << "the reward can be tried again";
    // Closes the page reopened for the check, so that the next row starts from the home buttons.
    click("/Canvas/ActivityPage/Panel/Close");
    seconds(0.3);
  }
}

TEST_F(Activity, ARewardPaidJustAfterMidnightRecordsTheNewDay) {
  FaultServer server;
  useHttp();
  useNoticePort(server.port());
  setDate("2026-04-10T23:59:50");
  openHome();
  ASSERT_TRUE(framesUntil([&] { return pictureReady(); }));
  openActivity();
  // Waiting for the picture runs a number of frames that depends on real time, and each moves the
  // clock. This makes sure midnight has not passed yet.
  ASSERT_EQ(t.clock.today(), "2026-04-10");
  // Clicked shortly after 23:59:50, a 15 s video ends a little after 00:00:05.
  ads.setDelay(15);  // the video ends after midnight
  click(kGet);
  // Already past midnight but still short of the 15 s, so nothing may be paid yet; the 2 s below
  // carry it over the end.
  seconds(14);
  EXPECT_EQ(pref("MainZuanshi"), 0) << "paid only when the video ends";
  seconds(2);
  ASSERT_EQ(t.clock.today(), "2026-04-11");
  EXPECT_EQ(pref("MainZuanshi"), 200);
  // The date is taken at payment, not at the click; otherwise the marker would say 2026-04-10 and
  // the new day would offer a second reward.
  EXPECT_EQ(t.prefs.getString("ActivityDate", ""), "2026-04-11");
  openActivity();
  EXPECT_TRUE(active(kTaken)) << "the new day's reward is already taken";
  EXPECT_FALSE(active(kGet));
}

}  // namespace
