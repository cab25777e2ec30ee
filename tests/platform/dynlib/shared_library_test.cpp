// Opening a library by soname and looking its functions up, through the real dynamic loader:
// the C library's maths is always there to open, a made-up soname never is.
#include "platform/dynlib/shared_library.h"

#include <gtest/gtest.h>

#include <string>

namespace bc {
namespace {

constexpr const char* kMissing = "libbeatcar-no-such-library.so.7";

TEST(SharedLibrary, OpensTheFirstSonameThatLoadsAndItsFunctionsWork) {
  const struct {
    const char* name;
    std::initializer_list<const char*> sonames;
    const char* opened;  // nullptr: none opens
  } cases[] = {
      {"present", {"libm.so.6"}, "libm.so.6"},
      {"missing first", {kMissing, "libm.so.6"}, "libm.so.6"},
      {"all missing", {kMissing, "libbeatcar-no-such-library.so.8"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SharedLibrary lib(c.sonames);
    double (*cosine)(double) = nullptr;
    if (!c.opened) {
      EXPECT_FALSE(lib);
      // The loader's reason names what was asked for.
      EXPECT_NE(lib.error().find("libbeatcar-no-such-library.so.8"), std::string::npos)
          << lib.error();
      EXPECT_FALSE(lib.bind("cos", cosine));
      EXPECT_EQ(cosine, nullptr);
      continue;
    }
    ASSERT_TRUE(lib) << lib.error();
    EXPECT_EQ(lib.soname(), c.opened);
    EXPECT_EQ(lib.error(), "");
    ASSERT_TRUE(lib.bind("cos", cosine)) << lib.error();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  }
}

TEST(SharedLibrary, AMissingFunctionIsNamedAndLeavesTheSlotAlone) {
  SharedLibrary lib({"libm.so.6"});
  ASSERT_TRUE(lib) << lib.error();
  void (*slot)() = nullptr;
  EXPECT_FALSE(lib.bind("beatcar_no_such_function", slot));
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(lib.error(), "libm.so.6 lacks beatcar_no_such_function");
  // Still usable for what it has.
  double (*root)(double) = nullptr;
  ASSERT_TRUE(lib.bind("sqrt", root));
  EXPECT_DOUBLE_EQ(root(9.0), 3.0);
}

}  // namespace
}  // namespace bc
