#include "import/decoder_calls.h"

#include "platform/dynlib/shared_library.h"

namespace songs {

namespace {

struct Opened {
  DecoderCalls calls{};
  std::string error;
  bool ok = false;
};

// The first library that is missing or lacks a call, in the player's words.
std::string refusal(const bc::SharedLibrary& lib, const char* package, const char* call) {
  return lib ? std::string("音乐解码库 ") + package + " 缺少 " + call
             : std::string("音乐解码库 ") + package + " 没有安装";
}

Opened open() {
  Opened o;
  DecoderCalls& c = o.calls;
  bool ok = true;
  auto bind = [&](bc::SharedLibrary& lib, const char* package, const char* name, auto& fn) {
    if (ok && !lib.bind(name, fn)) {
      ok = false;
      o.error = refusal(lib, package, name);
    }
  };
  bc::SharedLibrary sndfile({"libsndfile.so.1"});
  bind(sndfile, "libsndfile1", "sf_open", c.sfOpen);
  bind(sndfile, "libsndfile1", "sf_open_virtual", c.sfOpenVirtual);
  bind(sndfile, "libsndfile1", "sf_command", c.sfCommand);
  bind(sndfile, "libsndfile1", "sf_readf_float", c.sfReadfFloat);
  bind(sndfile, "libsndfile1", "sf_writef_float", c.sfWritefFloat);
  bind(sndfile, "libsndfile1", "sf_error", c.sfError);
  bind(sndfile, "libsndfile1", "sf_close", c.sfClose);
  bc::SharedLibrary mpg123({"libmpg123.so.0"});
  bind(mpg123, "libmpg123-0", "mpg123_init", c.mpgInit);
  bind(mpg123, "libmpg123-0", "mpg123_new", c.mpgNew);
  bind(mpg123, "libmpg123-0", "mpg123_delete", c.mpgDelete);
  bind(mpg123, "libmpg123-0", "mpg123_param", c.mpgParam);
  bind(mpg123, "libmpg123-0", "mpg123_format_none", c.mpgFormatNone);
  bind(mpg123, "libmpg123-0", "mpg123_rates", c.mpgRates);
  bind(mpg123, "libmpg123-0", "mpg123_format", c.mpgFormat);
  bind(mpg123, "libmpg123-0", "mpg123_open_feed", c.mpgOpenFeed);
  bind(mpg123, "libmpg123-0", "mpg123_feed", c.mpgFeed);
  bind(mpg123, "libmpg123-0", "mpg123_read", c.mpgRead);
  bind(mpg123, "libmpg123-0", "mpg123_getformat", c.mpgGetformat);
  bc::SharedLibrary samplerate({"libsamplerate.so.0"});
  bind(samplerate, "libsamplerate0", "src_simple", c.srcSimple);
  o.ok = ok;
  return o;
}

}  // namespace

const DecoderCalls* decoderCalls(std::string& error) {
  static const Opened opened = open();
  if (!opened.ok) {
    error = opened.error;
    return nullptr;
  }
  return &opened.calls;
}

}  // namespace songs
