/*
 * Resolves aubio's functions by name at run time and hands them out as one table of pointers. The
 * struct below only describes the library to bc::OnFirstUse: the file names, the symbol for each
 * member, and the message for a failure.
 */
#include "import/aubio_calls.h"

#include "platform/dynlib/library_calls.h"

namespace songs {

namespace {

using bc::Symbol;

struct Aubio {
  using Calls = AubioCalls;
  // The runtime package's name first, then the development link.
  static constexpr const char* sonames[] = {"libaubio.so.5", "libaubio.so"};
  // The names are plain text, so the compiler cannot check that one belongs to the member beside
  // it. A call added to AubioCalls needs its entry here too.
  static constexpr std::tuple symbols{
      Symbol{"new_fvec", &Calls::newFvec},
      Symbol{"del_fvec", &Calls::delFvec},
      Symbol{"new_aubio_tempo", &Calls::newTempo},
      Symbol{"aubio_tempo_do", &Calls::tempoDo},
      Symbol{"aubio_tempo_get_last_s", &Calls::tempoLastS},
      Symbol{"aubio_tempo_get_bpm", &Calls::tempoBpm},
      Symbol{"del_aubio_tempo", &Calls::delTempo},
      Symbol{"new_aubio_onset", &Calls::newOnset},
      Symbol{"aubio_onset_set_minioi_ms", &Calls::onsetSetMinioiMs},
      Symbol{"aubio_onset_do", &Calls::onsetDo},
      Symbol{"aubio_onset_get_last_s", &Calls::onsetLastS},
      Symbol{"aubio_onset_get_descriptor", &Calls::onsetDescriptor},
      Symbol{"del_aubio_onset", &Calls::delOnset},
  };

  // A null `lacking` stands for a library that did not open.
  static std::string refusal(const bc::SharedLibrary&, const char* lacking) {
    return lacking ? std::string("节拍检测库缺少 ") + lacking : "节拍检测库（libaubio5）没有安装";
  }
};

}  // namespace

const AubioCalls* aubioCalls(std::string& error) {
  return bc::OnFirstUse<Aubio>::calls(error);
}

}  // namespace songs
