// scenegen: writes the default scene (assets/scene.json) from the rules in default_scene.cpp, or with
// --director the scene of the level-table director (assets/scene-director.json).
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "scenegen/battle.h"
#include "scenegen/default_scene.h"

int main(int argc, char** argv) {
    CLI::App app{"Writes the default scene of Lanehold from its rules (commit the result as assets/scene.json)."};
    std::string out;
    bool director = false;
    app.add_option("--out", out, "file to write, or - for standard output")->required();
    app.add_flag("--director", director,
                 "the scene of the level-table director instead (commit it as assets/scene-director.json)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    const std::string text = director ? lh::scenegen::DirectorSceneText() : lh::scenegen::DefaultSceneText();
    if (out == "-") {
        std::cout << text;
        return std::cout ? 0 : 1;
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        std::cerr << "scenegen: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}
