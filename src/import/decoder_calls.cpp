/*
 * Gathers the calls of three audio libraries into one shared DecoderCalls table. Each library has
 * a struct listing its file name and its own share of the members, and all three are resolved in a
 * single request. Their common base words the refusal, so the structs hold nothing but data.
 */
#include "import/decoder_calls.h"

#include "platform/dynlib/library_calls.h"

namespace songs {

namespace {

using bc::Symbol;

// The first library that is missing or lacks a call, in the player's words.
template <class Library>
struct DecoderLibrary {
  using Calls = DecoderCalls;
  // Library is the derived struct itself, whose `package` is read only once that struct is
  // complete. If Mpg123 lacked mpg123_rates, the text would be "音乐解码库 libmpg123-0 缺少
  // mpg123_rates".
  static std::string refusal(const bc::SharedLibrary&, const char* lacking) {
    return lacking ? std::string("音乐解码库 ") + Library::package + " 缺少 " + lacking
                   : std::string("音乐解码库 ") + Library::package + " 没有安装";
  }
};

struct Sndfile : DecoderLibrary<Sndfile> {
  static constexpr const char* package = "libsndfile1";
  static constexpr const char* sonames[] = {"libsndfile.so.1"};
  // sf_open takes a path, sf_open_virtual the caller's own I/O callbacks; handles from either end
  // with sf_close.
  static constexpr std::tuple symbols{
      Symbol{"sf_open", &Calls::sfOpen},
      Symbol{"sf_open_virtual", &Calls::sfOpenVirtual},
      Symbol{"sf_command", &Calls::sfCommand},
      Symbol{"sf_readf_float", &Calls::sfReadfFloat},
      Symbol{"sf_writef_float", &Calls::sfWritefFloat},
      Symbol{"sf_error", &Calls::sfError},
      Symbol{"sf_close", &Calls::sfClose},
  };
};

// Only the feed way of opening is bound, so mpg123 gets its input as bytes from the caller, not
// from a file.
struct Mpg123 : DecoderLibrary<Mpg123> {
  static constexpr const char* package = "libmpg123-0";
  static constexpr const char* sonames[] = {"libmpg123.so.0"};
  static constexpr std::tuple symbols{
      Symbol{"mpg123_init", &Calls::mpgInit},
      Symbol{"mpg123_new", &Calls::mpgNew},
      Symbol{"mpg123_delete", &Calls::mpgDelete},
      Symbol{"mpg123_param", &Calls::mpgParam},
      Symbol{"mpg123_format_none", &Calls::mpgFormatNone},
      Symbol{"mpg123_rates", &Calls::mpgRates},
      Symbol{"mpg123_format", &Calls::mpgFormat},
      Symbol{"mpg123_open_feed", &Calls::mpgOpenFeed},
      Symbol{"mpg123_feed", &Calls::mpgFeed},
      Symbol{"mpg123_read", &Calls::mpgRead},
      Symbol{"mpg123_getformat", &Calls::mpgGetformat},
  };
};

struct Samplerate : DecoderLibrary<Samplerate> {
  static constexpr const char* package = "libsamplerate0";
  static constexpr const char* sonames[] = {"libsamplerate.so.0"};
  static constexpr std::tuple symbols{Symbol{"src_simple", &Calls::srcSimple}};
};

}  // namespace

const DecoderCalls* decoderCalls(std::string& error) {
  // A further library must be named here as well, or its members are never looked up.
  return bc::OnFirstUse<Sndfile, Mpg123, Samplerate>::calls(error);
}

}  // namespace songs
