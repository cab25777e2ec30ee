// bc_sfx_render: synthesises one effect recipe (tools/sfx/README.md) into a 16-bit WAV at build
// time.
//
//   bc_sfx_render RECIPE -o OUT.wav [--transpose SEMITONES]
//
// Exits 1 with "<file>:<line>: <reason>" when the recipe is malformed.

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "music/encode.h"
#include "sfx/recipe.h"
#include "sfx/render.h"

int main(int argc, char** argv) {
  CLI::App app{"Synthesise a Beatcar sound effect from its recipe"};
  std::string recipePath, outPath;
  app.add_option("recipe", recipePath, "recipe file (.sfx)")->required();
  app.add_option("-o,--wav", outPath, "write the WAV here")->required();
  int semitones = 0;
  app.add_option("--transpose", semitones, "shift every pitch by this many semitones")
      ->check(CLI::Range(-24, 24));
  CLI11_PARSE(app, argc, argv);
  try {
    bc::sfx::Recipe recipe = bc::sfx::parseRecipeFile(recipePath);
    bc::sfx::transpose(recipe, semitones);
    const bc::music::StereoAudio audio = bc::sfx::render(recipe);
    // Written beside the target and renamed, so an interrupted build leaves no truncated file.
    const std::string partial = outPath + ".partial";
    bc::music::write_wav(audio, partial);
    std::filesystem::rename(partial, outPath);
    std::printf("%s: %.3f s, peak %.1f dBFS\n", recipePath.c_str(), audio.seconds(),
                20 * std::log10(std::max(audio.peak(), 1e-9f)));
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
