// scenegen: writes the default scene (assets/scene.json) from the rules in default_scene.cpp and the designer
// tables in assets/tables, or with --director the scene of the level-table director
// (assets/scene-director.json). A table that cannot be used stops it with exit 2 and its file, line and
// column; a scene the game would not load (a misspelt class or field in the rules) stops it with exit 2
// and the JSON path of the value, before anything is written.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "scenegen/battle.h"
#include "scenegen/default_scene.h"
#include "scenegen/scene_check.h"
#include "scenegen/tables.h"

int main(int argc, char** argv) {
    CLI::App app{
        "Writes the default scene of Lanehold from its rules (commit the result as assets/scene.json)."};
    std::string out;
    bool director = false;
    app.add_option("--out", out, "file to write, or - for standard output")->required();
    app.add_flag("--director", director,
                 "the scene of the level-table director instead (commit it as assets/scene-director.json)");
    std::string tables;
    app.add_option("--tables", tables,
                   "folder of the designer tables (default: assets/tables of the sources)")
        ->check(CLI::ExistingDirectory);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (!tables.empty()) lh::scenegen::SetTablesDir(tables);
    std::string text;
    try {
        text = director ? lh::scenegen::DirectorSceneText() : lh::scenegen::DefaultSceneText();
    } catch (const lh::scenegen::TableError& e) {
        std::cerr << "scenegen: " << e.what() << "\n";
        return 2;
    }
    if (const std::string problem = lh::scenegen::CheckSceneText(text); !problem.empty()) {
        std::cerr << "scenegen: the game would not load this scene: " << problem << "\n";
        return 2;
    }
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
