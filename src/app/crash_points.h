// Test-only build (BC_CRASH_POINT_TESTS): stops the game at a chosen store write, so a test can
// prove that a kill at any write loses nothing committed and pays nothing twice.
//
// A write event is a write statement or the commit of a batch. From the environment:
//   BC_CRASH_AT=N       after the N-th event, the committed contents of the store (read through a
//                       second connection) are written as a JSON object to BC_CRASH_DUMP, then the
//                       process kills itself with SIGKILL;
//   BC_CRASH_COUNT=FILE the number of events so far is kept in FILE;
//   BC_CRASH_REPLAY_AT=N the N-th replay file written (replay/Replay.h) kills the process once
//                       its bytes are on the disk under the temporary name, before the rename.
#pragma once

namespace bc {
class SqlitePrefs;
}

namespace beatcar {

void installCrashPoints(bc::SqlitePrefs& prefs);

}  // namespace beatcar
