// bc_stage_builder: turns a stage description and the music's beat times into a stage scene, at
// build time. See tools/stagebuilder/README.md for the description format.
//
//   bc_stage_builder DESCRIPTION.json (--beats FILE.beats | tempo in the description)
//                    -o SCENE.json [--assets DIR]
//
// Exits 1 with "<description>: <field>: <reason>" when the stage cannot be built or played.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "stagebuilder/scene_writer.h"

int main(int argc, char** argv) {
  CLI::App app{"Build a Beatcar stage scene from its description and the music's beats"};
  std::string descriptionPath, beatsPath, outPath, assetDir;
  app.add_option("description", descriptionPath, "stage description (JSON)")->required();
  app.add_option("--beats", beatsPath, "beat times of the music, one a line");
  app.add_option("-o,--output", outPath, "scene file to write")->required();
  app.add_option("--assets", assetDir, "asset folder whose templates/ the stage must name");
  CLI11_PARSE(app, argc, argv);

  try {
    const stagebuilder::StageDescription stage = stagebuilder::loadDescription(descriptionPath);
    if (beatsPath.empty() && !stage.tempo)
      throw std::runtime_error(descriptionPath + ": tempo: give a tempo or a --beats file");
    const stagebuilder::BeatTimes beats =
        beatsPath.empty() ? stagebuilder::BeatTimes::fromTempo(*stage.tempo, 100000)
                          : stagebuilder::BeatTimes::load(beatsPath);
    if (!assetDir.empty()) stagebuilder::checkTemplates(stage, assetDir);
    const auto scene = stagebuilder::buildStage(
        stage, beats,
        assetDir.empty() ? stagebuilder::TemplateSource{} : stagebuilder::templatesIn(assetDir));

    // Written beside the target and renamed, so a failed build never leaves a stale-looking file.
    const std::string partial = outPath + ".partial";
    {
      std::ofstream out(partial, std::ios::trunc);
      out << scene.dump(1) << "\n";
      if (!out) throw std::runtime_error("cannot write " + partial);
    }
    std::filesystem::rename(partial, outPath);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
