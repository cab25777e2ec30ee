#include "import/aubio_calls.h"

#include "platform/dynlib/shared_library.h"

namespace songs {

namespace {

struct Opened {
  AubioCalls calls{};
  std::string error;
  bool ok = false;
};

template <class Fn>
bool bind(bc::SharedLibrary& lib, const char* name, Fn& fn, std::string& error) {
  if (lib.bind(name, fn)) return true;
  error = std::string("节拍检测库缺少 ") + name;
  return false;
}

Opened open() {
  Opened o;
  // The runtime package's name first, then the development link.
  bc::SharedLibrary lib({"libaubio.so.5", "libaubio.so"});
  if (!lib) {
    o.error = "节拍检测库（libaubio5）没有安装";
    return o;
  }
  AubioCalls& c = o.calls;
  o.ok = bind(lib, "new_fvec", c.newFvec, o.error) && bind(lib, "del_fvec", c.delFvec, o.error) &&
         bind(lib, "new_aubio_tempo", c.newTempo, o.error) &&
         bind(lib, "aubio_tempo_do", c.tempoDo, o.error) &&
         bind(lib, "aubio_tempo_get_last_s", c.tempoLastS, o.error) &&
         bind(lib, "aubio_tempo_get_bpm", c.tempoBpm, o.error) &&
         bind(lib, "del_aubio_tempo", c.delTempo, o.error) &&
         bind(lib, "new_aubio_onset", c.newOnset, o.error) &&
         bind(lib, "aubio_onset_set_minioi_ms", c.onsetSetMinioiMs, o.error) &&
         bind(lib, "aubio_onset_do", c.onsetDo, o.error) &&
         bind(lib, "aubio_onset_get_last_s", c.onsetLastS, o.error) &&
         bind(lib, "aubio_onset_get_descriptor", c.onsetDescriptor, o.error) &&
         bind(lib, "del_aubio_onset", c.delOnset, o.error);
  return o;
}

}  // namespace

const AubioCalls* aubioCalls(std::string& error) {
  static const Opened opened = open();
  if (!opened.ok) {
    error = opened.error;
    return nullptr;
  }
  return &opened.calls;
}

}  // namespace songs
