// Pictures known by their size first and decoded on first use: once, whichever threads ask, and a
// failed decode leaves a picture without pixels whose reason is handed out once.
#include "platform/image/picture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/image/sample_pictures.h"

namespace bc {
namespace {

// Eight threads ask for the pixels of one deferred picture. The counter shows how often the
// decoder ran, and the buffer addresses show whether the threads share one result.
TEST(Picture, DecodesOnceOnFirstUseWhicheverThreadsAsk) {
  std::atomic<int> decodes{0};
  const Image source = test::gradient(6, 4);
  auto picture = Picture::deferred(
      {6, 4},
      [&](std::string&) -> std::optional<Image> {
        ++decodes;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // let the others meet it
        return source;
      },
      "icons/g.png");
  EXPECT_EQ(picture->width(), 6);
  EXPECT_EQ(picture->height(), 4);
  EXPECT_FALSE(picture->decoded());
  EXPECT_EQ(decodes, 0) << "the size alone needs no decode";

  // One slot per thread, sized before the threads start, so they write to separate elements and
  // need no lock.
  std::vector<const uint8_t*> seen(8, nullptr);
  std::vector<std::thread> readers;
  for (size_t i = 0; i < seen.size(); ++i)
    readers.emplace_back([&, i] { seen[i] = picture->pixels().rgba.data(); });
  // The slots are plain pointers; joining first is what makes reading them here free of a race.
  for (auto& t : readers) t.join();
  EXPECT_EQ(decodes, 1);
  EXPECT_TRUE(picture->decoded());
  // Equal addresses prove more than equal contents: a second decode or a copy per caller would
  // give another buffer.
  for (const uint8_t* p : seen) EXPECT_EQ(p, picture->pixels().rgba.data());
  EXPECT_EQ(picture->pixels().rgba, source.rgba);
  EXPECT_FALSE(picture->takeDecodeError());
}

TEST(Picture, AFailedDecodeLeavesNoPixelsAndItsReasonOnce) {
  struct Case {
    const char* name;
    std::optional<Image> decoded;
    std::string reasonHas;
  };
  // Two ways to fail: the decoder returns nothing and sets a reason, or it returns 5x4 pixels for
  // a picture announced as 6x4, where the reason has to come from Picture itself.
  const Case cases[] = {
      {"the decoder refuses", std::nullopt, "damaged pixel data"},
      {"the pixels are not the header's size", test::gradient(5, 4), "5x4, its header said 6x4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int decodes = 0;
    auto picture = Picture::deferred(
        {6, 4},
        [&](std::string& error) {
          ++decodes;
          if (!c.decoded) error = "damaged pixel data";
          return c.decoded;
        },
        "icons/bad.png");
    EXPECT_FALSE(picture->takeDecodeError()) << "nothing failed before the first use";
    EXPECT_TRUE(picture->pixels().rgba.empty());
    // The second request meets the remembered failure, so the count below must stay at 1.
    EXPECT_TRUE(picture->pixels().rgba.empty());
    EXPECT_EQ(decodes, 1) << "a failure is not retried each frame";
    EXPECT_EQ(picture->width(), 6) << "sizes stay as the header said";
    EXPECT_EQ(picture->height(), 4);
    const auto reason = picture->takeDecodeError();
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find(c.reasonHas), std::string::npos) << *reason;
    // Taking the reason clears it, so a caller that polls reports a failure once.
    EXPECT_FALSE(picture->takeDecodeError()) << "given out once";
  }
}

}  // namespace
}  // namespace bc
