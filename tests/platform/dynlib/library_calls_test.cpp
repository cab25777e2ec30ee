// The opener of a library's calls over a real shared library built with the tests
// (fixture_library.cpp, opened by its path) and a soname that no machine has.
#include "platform/dynlib/library_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace bc {
namespace {

constexpr const char* kNowhere = "libbeatcar-no-such-library.so.7";

struct FixtureCalls {
  int (*add)(int, int);
  int (*twice)(int);
};

// The fixture as a game's library would describe it; the variants below change one thing each.
struct Fixture {
  using Calls = FixtureCalls;
  static constexpr const char* sonames[] = {BC_DYNLIB_FIXTURE};
  static constexpr const char* package = "beatcar-fixture1";
  static constexpr const char* feature = "The fixture";
  static constexpr std::tuple symbols{Symbol{"beatcar_fixture_add", &Calls::add},
                                      Symbol{"beatcar_fixture_twice", &Calls::twice}};
};

struct Absent : Fixture {
  static constexpr const char* sonames[] = {kNowhere};
};

struct Lacking : Fixture {
  static constexpr std::tuple symbols{Symbol{"beatcar_fixture_add", &Calls::add},
                                      Symbol{"beatcar_fixture_missing", &Calls::twice}};
};

// A later library in the same table: only the second half of the calls.
struct SecondHalf : Fixture {
  static constexpr std::tuple symbols{Symbol{"beatcar_fixture_twice", &Calls::twice}};
};

struct AbsentSecondHalf : SecondHalf {
  static constexpr const char* sonames[] = {kNowhere};
};

// Its own words, told which call it lacks (nullptr: the library is missing).
template <class Base>
struct InOwnWords : Base {
  static std::string refusal(const SharedLibrary&, const char* lacking) {
    return lacking ? std::string("lacks ") + lacking : "not installed";
  }
};

// A check after binding that uses the bound calls.
struct StartsBadly : Fixture {
  static std::string started(const Calls& c) {
    return c.add(2, 2) == 4 ? "the fixture did not start" : "";
  }
};

const std::string kRefusal = "The fixture (package beatcar-fixture1) cannot be used: ";

TEST(LibraryCalls, BindsTheWholeTableOrRefusesWithTheFeaturePackageAndReason) {
  const struct {
    const char* name;
    OpenedCalls<FixtureCalls> opened;
    std::string error;  // "" where it opens; else the start of the refusal ...
    std::string names;  // ... and what it must name
  } cases[] = {
      {"present", openCalls<Fixture>(Fixture::sonames), "", ""},
      {"lacks a call", openCalls<Lacking>(Fixture::sonames), kRefusal,
       std::string(BC_DYNLIB_FIXTURE) + " lacks beatcar_fixture_missing"},
      {"not found", openCalls<Fixture>(Absent::sonames), kRefusal, kNowhere},
      {"own words, lacks a call", openCalls<InOwnWords<Lacking>>(Fixture::sonames),
       "lacks beatcar_fixture_missing", ""},
      {"own words, not found", openCalls<InOwnWords<Fixture>>(Absent::sonames), "not installed",
       ""},
      {"two libraries", openCalls<Fixture, SecondHalf>(Fixture::sonames), "", ""},
      {"the second not found", openCalls<Fixture, AbsentSecondHalf>(Fixture::sonames), kRefusal,
       kNowhere},
      {"the first not found, the second in own words",
       openCalls<Fixture, InOwnWords<AbsentSecondHalf>>(Absent::sonames), kRefusal, kNowhere},
      {"the second in own words",
       openCalls<Fixture, InOwnWords<AbsentSecondHalf>>(Fixture::sonames), "not installed", ""},
      {"started refuses", openCalls<StartsBadly>(Fixture::sonames), "the fixture did not start",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why = "untouched";
    const FixtureCalls* calls = c.opened.get(why);
    if (c.error.empty()) {
      EXPECT_TRUE(c.opened.ok) << c.opened.error;
      ASSERT_NE(calls, nullptr) << c.opened.error;
      EXPECT_EQ(why, "untouched");
      EXPECT_EQ(calls->add(2, 3), 5);
      EXPECT_EQ(calls->twice(21), 42);
      continue;
    }
    EXPECT_FALSE(c.opened.ok);
    EXPECT_EQ(calls, nullptr);
    EXPECT_EQ(why, c.opened.error);
    EXPECT_EQ(why.substr(0, c.error.size()), c.error) << why;
    if (c.names.empty())
      EXPECT_EQ(why, c.error);
    else
      EXPECT_NE(why.find(c.names, c.error.size()), std::string::npos) << why;
  }
}

// Counts its openings through the check that runs once per opening.
struct Counted : Fixture {
  static inline std::atomic<int> openings{0};
  static std::string started(const Calls&) {
    ++openings;
    return {};
  }
};

TEST(LibraryCalls, FirstUseFromManyThreadsOpensOnceAndEveryoneGetsTheSameCalls) {
  using Opening = OnFirstUse<Counted>;
  EXPECT_EQ(Opening::finished(), nullptr) << "nothing opened before the first use";
  std::vector<const FixtureCalls*> seen(8, nullptr);
  {
    std::vector<std::jthread> threads;
    for (auto& slot : seen)
      threads.emplace_back([&slot] {
        std::string why;
        slot = Opening::calls(why);
      });
  }
  for (const FixtureCalls* calls : seen) {
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls, seen.front());
  }
  EXPECT_EQ(seen.front()->add(40, 2), 42);
  EXPECT_EQ(Counted::openings.load(), 1);
  ASSERT_NE(Opening::finished(), nullptr);
  EXPECT_EQ(&Opening::finished()->calls, seen.front());

  // The process's outcome is kept: a refusal from other sonames leaves it alone.
  EXPECT_FALSE(openCalls<Counted>(Absent::sonames).ok);
  std::string why;
  EXPECT_EQ(Opening::calls(why), seen.front());
  EXPECT_EQ(Counted::openings.load(), 1);
}

TEST(LibraryCalls, AMissingLibraryIsRefusedOnceAndForEveryCaller) {
  using Opening = OnFirstUse<Absent>;
  for (int i = 0; i < 2; ++i) {
    std::string why;
    EXPECT_EQ(Opening::calls(why), nullptr);
    EXPECT_EQ(why.substr(0, kRefusal.size()), kRefusal);
    EXPECT_NE(why.find(kNowhere), std::string::npos) << why;
  }
  ASSERT_NE(Opening::finished(), nullptr);
  EXPECT_FALSE(Opening::finished()->ok);
}

}  // namespace
}  // namespace bc
