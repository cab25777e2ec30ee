/*
 * Feeds small score texts to the parser and checks the notes, beat times and controls it returns,
 * or the error it throws. Valid scores are compared note by note with lists worked out by hand, so
 * these tests also pin down the score notation. Malformed scores must throw a ScoreError that
 * carries the file name, the line number and a telling part of the message. No audio is rendered
 * here; everything is measured in beats, MIDI keys and velocities.
 */
#include "music/score.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace bc::music {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// (beat, duration, key, velocity) of one track's notes, for readable comparisons.
using Note = std::tuple<double, double, int, int>;

// The track is an index into the score's tracks, in the order they were declared. Notes keep the
// order they have in the score, so comparing the result with a list checks the order as well as
// the content.
std::vector<Note> notes_of(const Score& score, int track) {
  std::vector<Note> out;
  for (const NoteEvent& n : score.notes) {
    if (n.track == track) out.emplace_back(n.beat, n.duration, n.key, n.velocity);
  }
  return out;
}

// The riff fills one bar of four beats: C4 for two, a rest of the default single beat, then a
// chord whose own velocity of 70 replaces the 90 set above it. In the grid line, `steps 2` makes
// each character half a beat, so its eight characters also fill one bar.
constexpr const char* kSmallScore = R"(# two tracks, one section played twice
tempo 120
beats_per_bar 4
tail 1.5
track lead  program 80 channel 1 volume 90
track drums program 0  channel 10

pattern riff
  vel 90
  C4:2 r E4+G4@70 |
end

pattern beat
  steps 2
  kick X.x.o.x.
end

section verse 3
  lead  riff - riff
  drums beat
end

arrange verse*2
)";

TEST(ScoreParse, SmallScoreGivesNotesAndBeatGrid) {
  const Score s = parse_score(kSmallScore, "small.score");
  EXPECT_DOUBLE_EQ(s.bpm, 120);
  EXPECT_EQ(s.beats_per_bar, 4);
  ASSERT_EQ(s.tracks.size(), 2u);
  EXPECT_EQ(s.tracks[0].program, 80);
  EXPECT_EQ(s.tracks[0].volume, 90);
  EXPECT_TRUE(s.tracks[1].drums());

  // Two 3-bar sections: 24 beats, half a second each, then the tail.
  EXPECT_EQ(s.total_beats, 24);
  // 24 beats at 0.5 s are 12 s; the tail of 1.5 s counts only towards the rendered length below.
  EXPECT_DOUBLE_EQ(s.music_seconds(), 12.0);
  EXPECT_DOUBLE_EQ(s.rendered_seconds(), 13.5);
  const std::vector<double> beats = s.beat_times();
  ASSERT_EQ(beats.size(), 24u);
  EXPECT_DOUBLE_EQ(beats[0], 0.0);
  EXPECT_DOUBLE_EQ(beats[1], 0.5);
  // Beat times mark where beats start, so the last is 23 * 0.5 = 11.5 and not the 12 s at which
  // the music ends.
  EXPECT_DOUBLE_EQ(beats[23], 11.5);

  // The riff plays in bars 1 and 3 of each section; bar 2 is silent.
  std::vector<Note> lead;
  // The first section starts at beat 0 and the second at 12. In each, the bars with the riff begin
  // 0 and 8 beats in, which gives 0, 8, 12 and 20.
  for (const double bar_start : {0.0, 8.0, 12.0, 20.0}) {
    lead.emplace_back(bar_start, 2.0, 60, 90);
    // The chord follows two beats of C4 and one of rest. Its notes share a beat and are expected
    // from the lower key to the higher.
    lead.emplace_back(bar_start + 3, 1.0, 64, 70);
    lead.emplace_back(bar_start + 3, 1.0, 67, 70);
  }
  EXPECT_EQ(notes_of(s, 0), lead);

  // Eighth-note grid: accent, normal, ghost, normal on every beat of all six bars.
  std::vector<Note> kicks;
  for (int beat = 0; beat < 24; ++beat) {
    // The hits of `X.x.o.x.` sit at characters 0, 2, 4 and 6, which are beats 0 to 3 of the bar.
    // Each lasts one grid step, half a beat.
    const int vel[] = {124, 100, 50, 100};
    kicks.emplace_back(beat, 0.5, 36, vel[beat % 4]);
  }
  EXPECT_EQ(notes_of(s, 1), kicks);

  // Checks the order across both tracks together, which the per-track lists cannot show. Notes on
  // the same beat may come in any order here.
  EXPECT_TRUE(
      std::is_sorted(s.notes.begin(), s.notes.end(),
                     [](const NoteEvent& a, const NoteEvent& b) { return a.beat < b.beat; }));
}

TEST(ScoreParse, DefaultLengthAndSixteenthGridFillABar) {
  // The two lines of the pattern sound together from its start, so each must fill the bar of three
  // beats by itself: six notes of half a beat, and twelve grid characters at the default four per
  // beat.
  const Score s = parse_score(R"(tempo 90
beats_per_bar 3
track bass program 33 channel 2
track kit  program 0  channel 10
pattern walk
  len 1/2
  A2 C#3 E3 A3 E3 C#3  # a sharp before a comment
  hat@80 x.x. x.x. xxxx|
end
section s 1
  bass walk
  kit walk
end
arrange s
)",
                              "walk.score");
  EXPECT_EQ(s.total_beats, 3);
  EXPECT_DOUBLE_EQ(s.seconds_per_beat(), 60.0 / 90);
  const std::vector<Note> bass = notes_of(s, 0);
  // Fatal on a wrong count, so that back() below is never called on an empty list.
  ASSERT_EQ(bass.size(), 6u + 8u);  // the pattern's two lines both play on the bass track
  EXPECT_EQ(
      std::count_if(bass.begin(), bass.end(), [](const Note& n) { return std::get<2>(n) == 42; }),
      8);
  // The last of the twelve grid characters has index 11 and starts at 11 * 0.25 = 2.75. The
  // velocity comes from `hat@80`.
  EXPECT_EQ(bass.back(), Note(2.75, 0.25, 42, 80));
  // Both sharps survive, which shows that a # inside a note name does not start a comment, while
  // the one after the blanks does.
  EXPECT_EQ(
      std::count_if(bass.begin(), bass.end(), [](const Note& n) { return std::get<2>(n) == 49; }),
      2);  // C#3
}

TEST(ScoreParse, NoteNamesAndDrumNames) {
  // Keys follow 12 * (octave + 1) + semitone: C4 is 60 and G9 is 127, the highest allowed. G#9
  // would be 128 and C10 132, so both give -1, as do names that cannot be read. Cb4 drops below
  // its octave's C and equals B3.
  const std::vector<std::pair<const char*, int>> cases = {
      {"C4", 60},  {"A4", 69},      {"C#4", 61},   {"Db4", 61},  {"B3", 59},
      {"Cb4", 59}, {"C-1", 0},      {"G9", 127},   {"kick", 36}, {"snare", 38},
      {"hat", 42}, {"openhat", 46}, {"crash", 49}, {"G#9", -1},  {"H4", -1},
      {"c4", -1},  {"C", -1},       {"C10", -1},   {"C4x", -1},  {"", -1}};
  for (const auto& [name, key] : cases) EXPECT_EQ(note_key(name), key) << name;
}

// One malformed score: `what` labels the case in a failure report, `line` is where the error must
// be reported, and `message` needs to be only a part of the error text.
struct BadScore {
  const char* what;
  std::string text;
  int line;
  const char* message;
};

constexpr const char* kHeader =
    "tempo 100\n"
    "track keys program 0 channel 1\n";  // lines 1-2

TEST(ScoreParse, MalformedScoresNameFileAndLine) {
  const std::vector<BadScore> cases = {
      {"unknown directive", "tempo 100\nloudness 3\n", 2, "unknown directive 'loudness'"},
      {"tempo without number", "tempo fast\n", 1, "needs a number"},
      {"tempo out of range", "tempo 1000\n", 1, "between 20 and 400"},
      {"second tempo", "tempo 100\ntempo 120\n", 2, "one tempo"},
      {"no tempo", "track keys program 0 channel 1\n", 1, "no 'tempo'"},
      {"track without channel", "tempo 100\ntrack keys program 3\n", 2,
       "needs a program and a channel"},
      {"shared channel", std::string(kHeader) + "track pad program 89 channel 1\n", 3,
       "share channel 1"},
      {"channel out of range", "tempo 100\ntrack keys program 0 channel 17\n", 2,
       "channel must be from 1 to 16"},
      {"bar line off the bar", std::string(kHeader) + "pattern p\n  C4:3 | D4:1\nend\n", 4,
       "not on a bar boundary"},
      {"line not whole bars", std::string(kHeader) + "pattern p\n  C4:3\nend\n", 4,
       "not a whole number of bars"},
      {"lines of different lengths",
       std::string(kHeader) + "pattern p\n  C4:4\n  kick x...x...x...x...x...\nend\n", 5,
       "lasts 5 beats"},
      {"unknown note", std::string(kHeader) + "pattern p\n  C4:2 H4:2\nend\n", 4,
       "unknown note 'H4'"},
      {"bad velocity", std::string(kHeader) + "pattern p\n  C4:4@200\nend\n", 4, "bad velocity"},
      {"bad duration", std::string(kHeader) + "pattern p\n  C4:0 C4:4\nend\n", 4, "bad duration"},
      {"bad grid velocity", std::string(kHeader) + "pattern p\n  kick@0 x...x...x...x...\nend\n", 4,
       "bad velocity in 'kick@0'"},
      {"velocity on a rest", std::string(kHeader) + "pattern p\n  r:4@80\nend\n", 4,
       "rest has no velocity"},
      {"empty pattern", std::string(kHeader) + "pattern p\n  vel 80\nend\n", 5, "has no notes"},
      {"pattern never closed", std::string(kHeader) + "pattern p\n  C4:4\n", 3,
       "'p' has no closing 'end'"},
      {"beats_per_bar after a pattern",
       std::string(kHeader) + "pattern p\n  C4:4\nend\nbeats_per_bar 3\n", 6, "before the first"},
      {"unknown pattern in section", std::string(kHeader) + "section s 2\n  keys nope\nend\n", 4,
       "unknown pattern 'nope'"},
      {"unknown track in section",
       std::string(kHeader) + "pattern p\n  C4:4\nend\nsection s 1\n  bass p\nend\n", 7,
       "unknown track 'bass'"},
      {"sequence does not fill section",
       std::string(kHeader) + "pattern p\n  C4:4 D4:4\nend\nsection s 3\n  keys p\nend\n", 7,
       "does not fill 3 bars"},
      {"bad repeat",
       std::string(kHeader) + "pattern p\n  C4:4\nend\nsection s 2\n  keys p*0\nend\n", 7,
       "bad repeat 'p*0'"},
      {"unknown section", std::string(kHeader) + "arrange chorus\n", 3, "unknown section 'chorus'"},
      {"no arrangement", std::string(kHeader) + "pattern p\n  C4:4\nend\n", 5, "no 'arrange'"},
      {"stray end", "tempo 100\nend\n", 2, "without an open"},
  };
  for (const BadScore& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      parse_score(c.text, "bad.score");
      // Not fatal, so the remaining cases still run. An exception of another type is not caught
      // here and would end the whole loop.
      ADD_FAILURE() << "parsed without an error";
    } catch (const ScoreError& e) {
      EXPECT_EQ(e.line(), c.line);
      // Ties the number inside the message to the one line() returns, together with the name given
      // to the parser.
      EXPECT_THAT(e.what(), StartsWith("bad.score:" + std::to_string(c.line) + ": "));
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

TEST(ScoreParse, CommentsAndBlankLinesKeepLineNumbers) {
  try {
    parse_score("# header\n\ntempo 100   # comment\n\n  # indented comment\nbogus\n", "c.score");
    FAIL() << "parsed without an error";
  } catch (const ScoreError& e) {
    EXPECT_EQ(e.line(), 6);
  }
}

TEST(ScoreParse, UnreadableFileIsAnError) {
  try {
    // The folder does not exist either, so opening must fail. The error has to be a ScoreError
    // like those for bad text, and it has to name the path.
    parse_score_file("/nonexistent/dir/x.score");
    FAIL() << "parsed without an error";
  } catch (const ScoreError& e) {
    EXPECT_THAT(e.what(), HasSubstr("/nonexistent/dir/x.score"));
  }
}

// The arrangement tools: a fill over a section's last bar, a half-time line, swing on the off
// sixteenths, and a volume ramp sampled every sixteenth.
TEST(ScoreParse, FillsHalfTimeSwingAndVolumeAutomation) {
  // Section a spans beats 0 to 8 and section b 8 to 16. The fill replaces what the drums would
  // play in beats 4 to 8, `half` stretches the one-bar beat over both bars of b, and the one-bar
  // `offs` repeats to fill them.
  const Score s = parse_score(R"(tempo 120
track keys  program 0 channel 1
track drums program 0 channel 10
pattern beat
  kick x...x...x...x...
end
pattern roll
  snare xxxxxxxxxxxxxxxx
end
pattern offs
  C4:0.25 C4:0.25 C4:0.25 C4:0.25 C4:3
end
section a 2
  drums beat
  fill drums roll
end
section b 2
  drums half beat
  keys offs
  swing 0.5
  volume keys 100 36
end
arrange a b
)",
                              "tools.score");
  std::vector<double> kicks, snares, keys;
  for (const NoteEvent& n : s.notes) {
    // Kick and snare share the drum track, so they are told apart by key: 36 and 38.
    if (n.track == 1 && n.key == 36) kicks.push_back(n.beat);
    if (n.track == 1 && n.key == 38) snares.push_back(n.beat);
    if (n.track == 0) keys.push_back(n.beat);
  }
  // Section a: kicks in bar 1 only, sixteen snares over bar 2. Section b: half-time kicks.
  EXPECT_EQ(kicks, (std::vector<double>{0, 1, 2, 3, 8, 10, 12, 14}));
  ASSERT_EQ(snares.size(), 16u);
  EXPECT_DOUBLE_EQ(snares.front(), 4);
  // Swing 0.5 moves the second and fourth sixteenth of a beat by half a sixteenth.
  EXPECT_EQ(keys, (std::vector<double>{8, 8.375, 8.5, 8.875, 9, 12, 12.375, 12.5, 12.875, 13}));
  ASSERT_FALSE(s.controls.empty());
  EXPECT_DOUBLE_EQ(s.controls.front().beat, 8);
  EXPECT_EQ(s.controls.front().value, 100);
  EXPECT_EQ(s.controls.back().value, 36);
  // The ramp must reach its final value inside the section, before beat 16, not on the first beat
  // after it.
  EXPECT_LT(s.controls.back().beat, 16);
  // One sample per sixteenth over eight beats makes 32 for a fall of 64. That is about two units a
  // step, so whole-number values still drop each time.
  for (std::size_t i = 1; i < s.controls.size(); ++i)
    EXPECT_LT(s.controls[i].value, s.controls[i - 1].value);

  struct Bad {
    const char* section;
    const char* fault;
  };
  // The last case shows that `half` applies to the whole sequence: three one-bar patterns become 6
  // bars. Stretching only the first would give 4.
  const Bad bad[] = {
      {"  fill drums nothing\n", "unknown pattern 'nothing'"},
      {"  fill bass beat\n", "unknown track 'bass'"},
      {"  volume keys 100 200\n", "volume values must be whole numbers from 0 to 127"},
      {"  swing 0.9\n", "swing must be between 0 and 0.75 of a sixteenth"},
      {"  drums half beat beat beat\n", "lasts 6 bars, which does not fill 2 bars"},
  };
  for (const Bad& b : bad) {
    const std::string text = std::string(
                                 "tempo 120\ntrack keys program 0 channel 1\n"
                                 "track drums program 0 channel 10\n"
                                 "pattern beat\n  kick x...x...x...x...\nend\n"
                                 "section a 2\n") +
                             b.section + "end\narrange a\n";
    try {
      parse_score(text, "bad.score");
      ADD_FAILURE() << "accepted: " << b.section;
    } catch (const ScoreError& e) {
      EXPECT_THAT(e.what(), StartsWith("bad.score:8: ")) << b.section;
      EXPECT_THAT(e.what(), HasSubstr(b.fault)) << b.section;
    }
  }
}

}  // namespace
}  // namespace bc::music
