// The song import's decoders (libsndfile, libmpg123, libsamplerate), opened on first use.
//
// libsndfile links FLAC, Opus, LAME and the Vorbis encoder; none of it is needed by a run that
// imports nothing. The import opens them in the game process before it forks the decode child
// (isolated_decode.h), so the child finds them open and never loads a library itself.
#pragma once

#include <mpg123.h>
#include <samplerate.h>
#include <sndfile.h>

#include <string>

namespace songs {

struct DecoderCalls {
  decltype(&::sf_open) sfOpen;
  decltype(&::sf_open_virtual) sfOpenVirtual;
  decltype(&::sf_command) sfCommand;
  decltype(&::sf_readf_float) sfReadfFloat;
  decltype(&::sf_writef_float) sfWritefFloat;
  decltype(&::sf_error) sfError;
  decltype(&::sf_close) sfClose;
  decltype(&::mpg123_init) mpgInit;
  decltype(&::mpg123_new) mpgNew;
  decltype(&::mpg123_delete) mpgDelete;
  decltype(&::mpg123_param) mpgParam;
  decltype(&::mpg123_format_none) mpgFormatNone;
  decltype(&::mpg123_rates) mpgRates;
  decltype(&::mpg123_format) mpgFormat;
  decltype(&::mpg123_open_feed) mpgOpenFeed;
  decltype(&::mpg123_feed) mpgFeed;
  decltype(&::mpg123_read) mpgRead;
  decltype(&::mpg123_getformat) mpgGetformat;
  decltype(&::src_simple) srcSimple;
};

// The calls, or nullptr with the reason for the player in `error` (which package is missing, or
// which call it lacks). Opened once for the process (thread-safe); the libraries stay loaded.
const DecoderCalls* decoderCalls(std::string& error);

}  // namespace songs
