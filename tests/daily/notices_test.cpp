// The notice list: fetched from the real notice server (nginx on loopback), laid out item by item,
// opening the notice dialog; and every way a fetch can fail, against loopback servers of our own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "daily/MessageManager.h"
#include "daily/notice_servers.h"
#include "platform/image/image.h"
#include "platform/text/font.h"
#include "platform/text/text_layout.h"
#include "platform/ui/widgets.h"
#include "support/scratch.h"

namespace {

using dailytest::DailyHome;
using dailytest::FaultServer;

// Parent of the item objects: the tests count its children and read its size, which is how far the
// list extends. The path resolves through the open home scene, so use it after openHome().
const char* kContent = "/Canvas/MessagePage/List/Content";

// The three texts a published entry carries. On an item they appear as labels 0, 3 and 2; label 1
// has no counterpart here because it shows a fixed sender.
struct Notice {
  std::string title, content, time;
};

// What the server publishes: the staged notice list it serves.
std::vector<Notice> publishedNotices() {
  // Expected values come from the staged file itself, so rewording a notice needs no change here.
  // A malformed file or a missing member throws, which fails the calling test.
  const auto doc = nlohmann::json::parse(dailytest::readFile(BC_SERVER_WWW "/pms2/notices.json"));
  std::vector<Notice> out;
  for (const auto& d : doc.at("datas"))
    out.push_back({d.at("title"), d.at("content"), d.at("time")});
  return out;
}

// Fixture for the list on the message page. The helpers go through MessageManager::instance and
// the live scene, so each test opens the home scene first; items() returns the manager's own list
// by reference, not a snapshot.
struct NoticeList : DailyHome {
  std::vector<bc::Object*>& items() { return MessageManager::instance->messages; }
  // Child order is part of the item's layout: 0 is the title, 1 the sender, 2 the time, 3 the
  // content. Reordering the children of the item template would break every test that reads
  // labels.
  std::string label(bc::Object* item, size_t i) { return item->child(i)->get<bc::Text>()->text; }
  bc::Vec2 contentSize() { return t.obj(kContent).get<bc::RectTransform>()->size(); }
  // A server that cannot be reached or used reads differently from an empty list, with a retry.
  void expectUnreachable() {
    EXPECT_EQ(MessageManager::instance->noticeState, MessageManager::NoticeState::Unreachable);
    EXPECT_TRUE(active(kState));
    EXPECT_EQ(text(kState), "无法连接公告服务器");
    EXPECT_TRUE(active(kRetry));
  }
  static constexpr const char* kState = "/Canvas/MessagePage/State";
  static constexpr const char* kRetry = "/Canvas/MessagePage/Retry";
};

// Talks to nginx directly, without the game, so a failure here points to the server's
// configuration or staged files rather than to the notice code.
TEST(NoticeServer, AnswersTheTwoPathsOnLoopback) {
  const int port = dailytest::noticeServerPort();
  ASSERT_GT(port, 0) << "the notice server is not running: run this suite through ctest";
  httplib::Client client("127.0.0.1", port);
  // Both limits are in seconds; they keep a server that accepts but does not answer from hanging
  // the suite.
  client.set_connection_timeout(2);
  client.set_read_timeout(2);

  auto list = client.Get("/pms2/mainAction.do?method=gameRequest");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 200);
  EXPECT_EQ(list->get_header_value("Content-Type"), "application/json; charset=utf-8");
  const auto doc = nlohmann::json::parse(list->body);
  ASSERT_TRUE(doc.at("datas").is_array());
  EXPECT_GE(doc.at("datas").size(), 3u);  // a welcome, the new stages, the timing-offset tip

  auto picture = client.Get("/img/activity.jpg");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
  std::string error;
  // Decoding the body, instead of comparing it with the file, shows that the game's own decoder
  // accepts what the server sends and that the picture has the expected size.
  const auto image = bc::decodeImage(
      {reinterpret_cast<const uint8_t*>(picture->body.data()), picture->body.size()}, error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, 900);
  EXPECT_EQ(image->height, 600);

  // Nothing else is served.
  for (const char* other : {"/pms2/mainAction.do?method=other", "/pms2/notices.json", "/",
                            "/nginx.conf", "/img/../pms2/notices.json"}) {
    // The result is tested before the status because a broken connection yields no response at
    // all, which must not pass for a refusal. The path with dots resolves to the same file as
    // /pms2/notices.json, so it has to be refused as well.
    auto res = client.Get(other);
    ASSERT_TRUE(res) << other;
    EXPECT_EQ(res->status, 404) << other;
  }
  auto post = client.Post("/pms2/mainAction.do?method=gameRequest", "x", "text/plain");
  ASSERT_TRUE(post);
  // Any status but 200 will do: the check is that a POST is not answered like the GET, not which
  // error it gets.
  EXPECT_NE(post->status, 200);
}

// notice-server.sh in a run folder of the test's own; stdout is returned, stderr kept apart.
struct ScriptRun {
  std::string out, err;
};
// Runs the script through the shell and reads its stdout to the end before returning. The read
// ends once every process holding the pipe has closed it, so a server left running must not keep
// the script's stdout open. The exit status is dropped; callers judge by the text.
ScriptRun noticeScript(const std::filesystem::path& run, const std::string& args) {
  // The error file stands beside the run folder, not in it, so it stays readable whatever the
  // script does to the folder.
  const std::filesystem::path errFile = run.string() + ".err";
  // The paths are quoted for the shell, while args goes in bare so that it can carry a command and
  // several options. A quoted value inside args must bring its own quotes.
  const std::string command = "NGINX='" BC_NGINX "' bash '" BC_NOTICE_SCRIPT "' " + args +
                              " --run '" + run.string() + "' 2>'" + errFile.string() + "'";
  ScriptRun r;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) r.out.append(buf, n);
    ::pclose(pipe);
  }
  r.err = dailytest::readFile(errFile.string());
  return r;
}

// Walks one server through its life: started beside a foreign listener, identified, found again,
// stopped. An assertion that returns early skips the stop at the end, and the stop at the top of
// the next run then clears up.
TEST(NoticeServerScript, TellsOursFromAForeignListenerAndStartsOnAFreePort) {
  FaultServer foreign;  // answers the notice path as ours would, but it is not ours
  ASSERT_GT(foreign.port(), 0);
  // A server a killed run left behind is stopped before its folder is emptied.
  noticeScript(bctest::testScratchPath("notice_script"), "stop");
  const auto run = bctest::testScratchDir("notice_script");
  const std::string www = " --www '" BC_SERVER_WWW "' --daemon off";

  const ScriptRun first =
      noticeScript(run, "ensure --port " + std::to_string(foreign.port()) + www);
  int ours = 0;
  // The output reads like "started 40123", so the number after the first space is the port.
  // Without a space, find gives npos, the sum wraps to 0 and the whole text is parsed; text
  // without a leading number leaves 0.
  std::istringstream(first.out.substr(first.out.find(' ') + 1)) >> ours;
  ASSERT_EQ(first.out.rfind("started ", 0), 0u) << first.out << first.err;
  EXPECT_NE(ours, foreign.port());
  EXPECT_NE(
      first.err.find("another program listens on 127.0.0.1:" + std::to_string(foreign.port())),
      std::string::npos)
      << first.err;
  // FaultServer counts requests to the notice path, so zero means the script told the foreign
  // server apart without fetching a list from it.
  EXPECT_EQ(foreign.noticeRequests(), 0) << "only the identity path was asked";

  httplib::Client client("127.0.0.1", ours);
  client.set_connection_timeout(2);
  client.set_read_timeout(2);
  auto who = client.Get("/beatcar-notice-server");
  ASSERT_TRUE(who);
  EXPECT_EQ(who->status, 200);
  EXPECT_EQ(who->body, "beatcar notice server: yes\n");

  // Asked again, on its own port or the foreign one, ours is found running and nothing starts.
  for (int port : {ours, foreign.port()}) {
    SCOPED_TRACE(port);
    // The run folder decides, not the port asked for: even when the foreign port is requested, the
    // answer names the port our server already has.
    EXPECT_EQ(noticeScript(run, "ensure --port " + std::to_string(port) + www).out,
              "running " + std::to_string(ours) + "\n");
  }
  EXPECT_EQ(noticeScript(run, "stop").out, "notice-server: stopped\n");
  // With the server gone the connection fails and the result is empty, which tests as false; an
  // error status would still test as true.
  EXPECT_FALSE(client.Get("/beatcar-notice-server"));
  std::filesystem::remove_all(run);
}

// A notice that sends the player to a page names it as its tab is labelled on the home scene.
TEST(NoticeServer, PublishedNoticesNameTabsByTheirLabels) {
  const auto home =
      nlohmann::json::parse(dailytest::readFile(BC_ASSET_DIR "/scenes/MainPage.json"));
  // Collects the texts below the tab bar from the scene file, then looks up each tab named in a
  // notice among them. Renaming a tab without rewording the notices fails here.
  std::vector<std::string> labels;
  // A lambda cannot name itself through auto, so the recursion goes through a std::function
  // captured by reference.
  std::function<void(const nlohmann::json&, const std::string&)> walk =
      [&](const nlohmann::json& o, const std::string& path) {
        const std::string here = path + "/" + o.value("name", "");
        // The trailing slash limits the match to objects below TabBar; the path of the bar itself
        // ends without one.
        if (here.find("/TabBar/") != std::string::npos && o.contains("components"))
          for (const auto& c : o["components"])
            if (c.value("class", "") == "Text") labels.push_back(c.value("text", ""));
        if (o.contains("children"))
          for (const auto& k : o["children"]) walk(k, here);
      };
  for (const auto& o : home.at("objects")) walk(o, "");
  ASSERT_FALSE(labels.empty());
  int named = 0;
  for (const Notice& n : publishedNotices()) {
    // “<tab>”页面
    for (size_t at = n.content.find("”页面"); at != std::string::npos;
         at = n.content.find("”页面", at + 1)) {
      // The search finds the closing quote first, then goes back to the nearest opening quote
      // before it, so other quoted words earlier in the notice do not interfere.
      const size_t open = n.content.rfind("“", at);
      ASSERT_NE(open, std::string::npos);
      // The opening quote takes 3 bytes in UTF-8. For “设置”页面 at the start of a text, open is 0 and
      // at is 9, so the tab is the 6 bytes from 3: 设置.
      const std::string tab = n.content.substr(open + 3, at - open - 3);
      EXPECT_NE(std::find(labels.begin(), labels.end(), tab), labels.end()) << tab;
      ++named;
    }
  }
  // Without this count the test would pass on notices that name no tab at all.
  EXPECT_GT(named, 0) << "the timing-offset tip names the settings tab";
}

TEST_F(NoticeList, ItemsFromTheNoticeServerStackAndOpenTheDialog) {
  const int port = dailytest::noticeServerPort();
  ASSERT_GT(port, 0) << "the notice server is not running: run this suite through ctest";
  const std::vector<Notice> notices = publishedNotices();
  ASSERT_EQ(notices.size(), 3u) << "the geometry below counts on three published notices";
  // The transport and port are set before openHome() because creating the home scene starts the
  // fetch.
  useHttp();
  useNoticePort(port);
  openHome();
  EXPECT_TRUE(items().empty()) << "a reply never arrives inside the creation";
  ASSERT_TRUE(framesUntil([&] { return !items().empty(); }));
  EXPECT_EQ(netErrorLines(), 0) << lastNetError();

  // The template stands at (20, 200, 7) with a height of 100; the content is 500 x 500.
  ASSERT_EQ(items().size(), notices.size());
  for (size_t k = 0; k < notices.size(); ++k) {
    SCOPED_TRACE(k);
    bc::Object* item = items()[k];
    EXPECT_EQ(label(item, 0), notices[k].title);
    EXPECT_EQ(label(item, 1), "系统通知");
    EXPECT_EQ(label(item, 2), notices[k].time);
    EXPECT_EQ(label(item, 3), notices[k].content);
    EXPECT_EQ(item->parent(), &t.obj(kContent));
    // Each item stands 100 below the one before, giving y of 200, 100 and 0. The z is 0 and not
    // the template's 7.
    EXPECT_EQ(item->localPosition(), bc::Vec3(20, 200 - 100.0f * static_cast<float>(k), 0));
  }
  EXPECT_EQ(contentSize(), bc::Vec2(500, 500));

  // The fourth fits, the fifth fills the content exactly, the sixth grows it.
  const float heights[] = {500, 500, 600};
  for (int m = 4; m <= 6; ++m) {
    SCOPED_TRACE(m);
    MessageManager::instance->addMessage("t", "y", "m", "c");
    EXPECT_EQ(contentSize(), bc::Vec2(500, heights[m - 4]));
  }
  t.frames(2);  // a layout pass keeps what the code placed
  // Item 2 stays at 200 - 200 = 0 and item 5 at 200 - 500 = -300, so growing the content has not
  // shifted items placed earlier.
  EXPECT_EQ(items()[2]->localPosition(), bc::Vec3(20, 0, 0));
  EXPECT_EQ(items()[5]->localPosition(), bc::Vec3(20, -300, 0));

  // A press opens the dialog with what the item's labels hold at that moment.
  items()[1]->get<bc::Button>()->click();
  EXPECT_TRUE(active("/Canvas/NoticeDialog"));
  EXPECT_EQ(text("/Canvas/NoticeDialog/Panel/Title"), notices[1].title);
  EXPECT_EQ(text("/Canvas/NoticeDialog/Panel/Info"), notices[1].content);
  // Changing the label after creation shows that the press reads the label and not a copy of the
  // notice. The dialog is still open from the press before, so this also covers replacing its
  // texts.
  items()[2]->child(0)->get<bc::Text>()->text = "改过的标题";
  items()[2]->get<bc::Button>()->click();
  EXPECT_EQ(text("/Canvas/NoticeDialog/Panel/Title"), "改过的标题");
  EXPECT_EQ(text("/Canvas/NoticeDialog/Panel/Info"), notices[2].content);
}

TEST_F(NoticeList, AFailedOrUnusableReplyAddsNothingAndLogsOneLine) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string why;  // part of the log line
  };
  // The HTTP 500 case carries a well-formed list, so the status alone must reject it. The bad
  // UTF-8 case is an ordinary string literal because a raw one would not turn \xff into a byte.
  const std::vector<Case> cases = {
      {"error status", 404, "not here", "HTTP 404"},
      {"server error", 500, R"({"datas": []})", "HTTP 500"},
      {"not JSON", 200, R"({"datas": [{"title": "a")", "unusable notice list"},
      {"text, not JSON", 200, "<html>系统维护</html>", "unusable notice list"},
      {"no datas", 200, R"({"data": []})", "member 'datas' missing"},
      {"datas not a list", 200, R"({"datas": {"title": "a"}})", "member 'datas' is not an array"},
      {"not an object", 200, R"([{"title": "a", "content": "b", "time": "c"}])", "datas"},
      {"bad UTF-8", 200,
       "{\"datas\": [{\"title\": \"\xff\", \"content\": \"b\", \"time\": \"c\"}]}",
       "unusable notice list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultServer server([&](const httplib::Request&, httplib::Response& res) {
      res.status = c.status;
      res.set_content(c.body, "application/json");
    });
    ASSERT_GT(server.port(), 0);
    // The log outlives the round, so it is emptied for the counts below to belong to this case
    // alone.
    t.log.clear();
    useHttp();
    useNoticePort(server.port());
    openHome();
    ASSERT_TRUE(framesUntil([&] { return netErrorLines() > 0; }));
    // Further frames give a second log line or a repeated request time to show up before the
    // counts are checked. The picture fetch succeeds by default and adds no line.
    t.frames(5);
    EXPECT_EQ(netErrorLines(), 1);
    EXPECT_NE(lastNetError().find(c.why), std::string::npos) << lastNetError();
    EXPECT_TRUE(MessageManager::instance->messages.empty());
    EXPECT_EQ(t.obj(kContent).childCount(), 0u);
    EXPECT_EQ(server.noticeRequests(), 1);
    expectUnreachable();
  }
}

// Entries are judged one by one: a bad one is skipped, the others show, the reply gets one line.
TEST_F(NoticeList, ABadEntryIsSkippedAndTheOthersShow) {
  struct Case {
    const char* name;
    const char* bad;  // the entry between two good ones
    const char* why;
  } cases[] = {
      {"not an object", R"("a")", "item 1: not an object"},
      {"missing member", R"({"title": "a", "content": "b"})", "item 1: member 'time' missing"},
      {"number for a text", R"({"title": 7, "content": "b", "time": "c"})",
       "member 'title' is not a text"},
      {"null for a text", R"({"title": "a", "content": null, "time": "c"})",
       "member 'content' is not a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bad entry goes in twice, at index 1 and 2, between good ones at 0 and 3. The one log
    // line must therefore count 2 skipped entries while its reason names the first, item 1.
    const std::string body =
        std::string(R"({"datas": [{"title": "一", "content": "x", "time": "1"}, )") + c.bad + "," +
        c.bad + R"(, {"title": "二", "content": "y", "time": "2"}]})";
    FaultServer server([&](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/json");
    });
    t.log.clear();
    useHttp();
    useNoticePort(server.port());
    openHome();
    ASSERT_TRUE(framesUntil([&] { return !items().empty(); }));
    t.frames(5);
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(label(items()[0], 0), "一");
    EXPECT_EQ(label(items()[1], 0), "二");
    // The second good entry is shown item 1, so y is 200 - 100 = 100; placed by its index in the
    // reply it would stand at 200 - 300 = -100.
    EXPECT_EQ(items()[1]->localPosition().y, 100) << "the next item takes the skipped one's place";
    EXPECT_EQ(netErrorLines(), 1);
    EXPECT_NE(lastNetError().find("2 unusable entries skipped"), std::string::npos)
        << lastNetError();
    EXPECT_NE(lastNetError().find(c.why), std::string::npos) << lastNetError();
  }
}

// A flood of notices costs no more than the first fifty: the rest are counted and dropped.
TEST_F(NoticeList, OnlyTheFirstFiftyNoticesAreKept) {
  nlohmann::json doc = {{"datas", nlohmann::json::array()}};
  for (int i = 0; i < 5000; ++i)
    doc["datas"].push_back(
        {{"title", "通知" + std::to_string(i)}, {"content", "c"}, {"time", "t"}});
  const std::string body = doc.dump();
  FaultServer server([&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/json");
  });
  useHttp();
  useNoticePort(server.port());
  openHome();
  ASSERT_TRUE(framesUntil([&] { return !items().empty(); }));
  ASSERT_EQ(items().size(), 50u);
  EXPECT_EQ(label(items()[49], 0), "通知49");
  EXPECT_EQ(t.obj(kContent).childCount(), 50u);
  // 50 items at 100 each need a height of 5000; that it equals the number of notices sent is a
  // coincidence.
  EXPECT_EQ(contentSize(), bc::Vec2(500, 5000));
  int dropped = 0;
  // Each match adds 1, so the sum is the number of such lines. Dropping is logged, yet it does not
  // count as a network error.
  for (const auto& e : t.log.entries())
    dropped += e.text.find("4950 notices after the first 50 dropped") != std::string::npos;
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(netErrorLines(), 0) << lastNetError();
}

// Items stand at a fixed spacing, so a long notice is cut to its item; the dialog shows all of it.
TEST_F(NoticeList, ALongNoticeIsCutToItsItemAndShownWholeInTheDialog) {
  std::string longText;
  for (int i = 0; i < 100; ++i) longText += "新关卡即将开放，敬请期待。";
  const std::string body =
      nlohmann::json({{"datas", {{{"title", "长通知"}, {"content", longText}, {"time", "t"}}}}})
          .dump();
  FaultServer server([&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/json");
  });
  useHttp();
  useNoticePort(server.port());
  // The shortened text is read only after drawing is on and one more frame has passed; text alone
  // would still hold the full notice.
  ui.setDrawing(true);
  openHome();
  ASSERT_TRUE(framesUntil([&] { return !items().empty(); }));
  t.frames(1);  // drawn once

  const bc::Text& content = *items()[0]->child(3)->get<bc::Text>();
  EXPECT_EQ(content.text, longText) << "the label keeps the whole notice";
  const std::string& shown = content.shownText();
  const std::string ellipsis = "\u2026";
  ASSERT_LT(shown.size(), longText.size());
  // Guards the subtraction below: for a text shorter than the ellipsis the unsigned size would
  // wrap.
  ASSERT_GT(shown.size(), ellipsis.size());
  EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
  // With the ellipsis taken off, the rest must be a prefix of the notice, so nothing was reworded
  // and no character was cut in half and replaced.
  EXPECT_EQ(longText.rfind(shown.substr(0, shown.size() - ellipsis.size()), 0), 0u);

  // What is drawn fits the label's 400 x 60 at 24 px.
  std::string error;
  auto font = bc::Font::openDefault(error);
  ASSERT_TRUE(font) << error;
  bc::GlyphAtlas atlas(std::move(font));
  std::vector<bc::GlyphQuad> quads;
  const bc::TextStyle style{.pixelSize = 24};
  EXPECT_LE(bc::layoutText(atlas, shown, 400, 60, style, quads).height, 60.0f);
  // The counterpart to the check above: the full text does not fit the same box, so the cut was
  // needed and the measurement can tell the difference.
  EXPECT_GT(bc::layoutText(atlas, longText, 400, 60, style, quads).height, 60.0f);

  items()[0]->get<bc::Button>()->click();
  EXPECT_EQ(text("/Canvas/NoticeDialog/Panel/Info"), longText);
}

TEST_F(NoticeList, AnEmptyListAddsNothingAndSaysNothing) {
  FaultServer server([](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"datas": [], "more": 1})", "application/json");
  });
  useHttp();
  useNoticePort(server.port());
  openHome();
  // An empty list leaves no item and no log line to wait for. The request counter rises before the
  // reply is sent, and nothing in flight could also hold before the request, so both conditions
  // are needed.
  ASSERT_TRUE(framesUntil([&] { return server.noticeRequests() == 1 && http->inFlight() == 0; }));
  t.frames(5);
  EXPECT_TRUE(MessageManager::instance->messages.empty());
  EXPECT_EQ(t.obj(kContent).get<bc::RectTransform>()->size(), bc::Vec2(500, 500));
  EXPECT_EQ(netErrorLines(), 0) << lastNetError();
  // An empty list is a success: it gets its own state and text and no retry button, unlike an
  // unreachable server.
  EXPECT_EQ(MessageManager::instance->noticeState, MessageManager::NoticeState::Empty);
  EXPECT_TRUE(active(kState));
  EXPECT_EQ(text(kState), "暂无公告");
  EXPECT_FALSE(active(kRetry));
}

TEST_F(NoticeList, ARefusedConnectionIsLoggedShownAndRetried) {
  useHttp();
  // The port is kept because a server is started on the same one later, which lets the retry
  // succeed without changing the configuration.
  const int port = dailytest::refusedPort();
  useNoticePort(port);
  openHome();
  ASSERT_TRUE(framesUntil([&] { return netErrorLines() == 2; }));  // the list and the picture
  // The line must say something after its prefix; the wording of the reason is left open.
  EXPECT_GT(lastNetError().size(), std::string("-----------NetManager:").size());
  EXPECT_TRUE(MessageManager::instance->messages.empty());
  expectUnreachable();

  // The server comes up on that port; the retry button fetches the list again.
  FaultServer server(
      [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"datas": [{"title": "a", "content": "b", "time": "c"}]})",
                        "application/json");
      },
      FaultServer::stagedPicture, port);
  // Another program could have taken the port in the meantime; the server then reports -1 and the
  // test stops here.
  ASSERT_EQ(server.port(), port);
  click(kRetry);
  EXPECT_FALSE(active(kRetry)) << "no second press while the fetch runs";
  ASSERT_TRUE(framesUntil([&] { return !items().empty(); }));
  EXPECT_EQ(server.noticeRequests(), 1);
  EXPECT_EQ(MessageManager::instance->noticeState, MessageManager::NoticeState::Shown);
  EXPECT_FALSE(active(kState)) << "the items speak for themselves";
  // Called directly since the button is hidden by now; the method itself must ignore the call once
  // a list is shown.
  MessageManager::instance->Retry();
  t.frames(5);
  EXPECT_EQ(server.noticeRequests(), 1) << "a shown list is not fetched again";
}

TEST_F(NoticeList, AStalledServerTimesOutWhileTheSceneRunsOn) {
  // The handler may refer to server inside its own initialiser because it first runs when a
  // request arrives, after construction.
  FaultServer server([&](const httplib::Request& req, httplib::Response& res) {
    server.hold();
    FaultServer::emptyList(req, res);
  });
  // The connection itself succeeds, so the 400 ms total limit is the one that ends the fetch, well
  // before hold() would give up after 10 s.
  useHttp({.connectTimeoutMs = 300, .totalTimeoutMs = 400});
  useNoticePort(server.port());
  openHome();
  const uint64_t before = t.engine->frames();
  // While the reply is held the frames go on and the page's dialogs work.
  click("/Canvas/MinePage/About");
  EXPECT_TRUE(active("/Canvas/NoticeDialog"));
  EXPECT_EQ(netErrorLines(), 0);
  ASSERT_TRUE(framesUntil([&] { return netErrorLines() > 0; }));
  // Shows that the wait took place across frames: a blocking fetch would let hardly any frame pass
  // before the error.
  EXPECT_GT(t.engine->frames() - before, 10u);
  EXPECT_NE(lastNetError().find("timed out"), std::string::npos) << lastNetError();
  EXPECT_TRUE(MessageManager::instance->messages.empty());
  // Lets the waiting handler return at once, so the server can stop without sitting out the hold.
  server.release();
}

TEST_F(NoticeList, NoConfiguredServerIsLoggedNotFetched) {
  // A configured host that could reach another scheme or host is refused before any request.
  config.noticeHost = "127.0.0.1/evil";
  useHttp();
  openHome();
  t.frames(2);
  EXPECT_EQ(netErrorLines(), 2);  // the list and the picture
  EXPECT_NE(lastNetError().find("host"), std::string::npos) << lastNetError();
  EXPECT_EQ(http->inFlight(), 0u);
  EXPECT_TRUE(MessageManager::instance->messages.empty());
}

}  // namespace
