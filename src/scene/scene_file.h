// The scene file (docs/scene-format.md): parsed and validated once into object definitions whose
// components are filled prototypes, then built into a World on every load of the scene.
// A file that breaks any rule yields one LoadError naming the JSON pointer; nothing reaches a World.
// Hostile files too: the loader holds to the limits below and never throws, whatever the bytes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/component.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace lh {

// A scene file is read only up to this size (the default scene is about 1 MiB); a larger one, or a
// device that never ends such as /dev/zero, is refused before it is parsed.
inline constexpr size_t kSceneMaxBytes = size_t{16} << 20;
// Arrays and objects nest at most this deep (an object of the scene at most about half as deep):
// the parser walks the tree recursively.
inline constexpr int kSceneMaxDepth = 128;
// The paths of all objects together, which the loader keeps: bounds what nested long names can cost.
inline constexpr size_t kSceneMaxPathBytes = size_t{16} << 20;

struct LoadError {
    std::string source;   // the file, when there is one
    std::string pointer;  // JSON pointer of the offending value; "" for the whole document
    std::string detail;   // what was expected, or what is wrong
    // "assets/scene.json: /objects/3/components/1/fields/_warriorLevel: expected an integer, got \"x\""
    // The source and the pointer (160 bytes each) and the detail (320) are cut, control bytes shown as \xNN,
    // so a hostile file cannot flood or forge the output the message lands in.
    std::string message() const;
};

struct ParseOptions {
    const ClassRegistry* classes = nullptr;  // nullptr: ClassRegistry::instance()
    std::string source;                      // named in error messages
};

// One object or template of the file, in file order (a parent before its children).
struct ObjectDef {
    std::string name;
    std::string path;  // as references and state dumps name it ("Canvas/Panel", "Canvas/Panel#2")
    int parent = -1;   // index into SceneFile::objects()
    bool isTemplate = false;
    bool active = true;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    // Filled from the file. Their references name file objects and resolve only once built.
    std::vector<std::unique_ptr<Component>> components;
};

class SceneFile {
public:
    // Component constructors run here, with no world: they must not need one.
    static std::variant<SceneFile, LoadError> Parse(std::string_view text, const ParseOptions& options = {});
    // options.source defaults to the path.
    static std::variant<SceneFile, LoadError> ParseFile(const std::filesystem::path& path,
                                                        ParseOptions options = {});

    const std::vector<ObjectDef>& objects() const { return objects_; }
    // Index of the scene object (or template) at `path`; -1 when there is none.
    int find(std::string_view path, bool isTemplate = false) const;

private:
    friend class SceneParser;
    std::vector<ObjectDef> objects_;
    std::map<std::string, int, std::less<>> paths_[2];  // scene objects, templates
};

// Creates every object and template of `file` in `world` (made current meanwhile) in file order and
// points references at the new objects. Creation steps are left to world.awakePending(), which a
// scene load runs right after its builder.
void Build(World& world, const SceneFile& file);

// The world's scene builder: scene 0 is `file`, built afresh on every load; other indices build nothing.
World::SceneBuilder SceneBuilderFor(std::shared_ptr<const SceneFile> file);

// The folders the game's own files may lie in, in the order they are looked at (the list below).
std::vector<std::filesystem::path> AssetFolders();

// Where the game's scene.json is, never taken from the working folder: assets/ under $LANEHOLD_SOURCE_DIR
// (tests), assets/ beside the executable, share/lanehold/ of its install prefix (PREFIX/bin/lanehold), or
// assets/ of the source tree it was built from (build/lanehold, the benchmarks). Without any, the first place
// that was looked at, so the error names a real path.
std::filesystem::path FindDefaultScene();

}  // namespace lh
