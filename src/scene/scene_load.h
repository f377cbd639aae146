// Private to the scene loader (scene_*.cpp): the parser that walks and validates a scene file, and the
// helpers its parts share (JSON pointers, values as error messages show them, checked number reads).
// Only scene_file.h is public; nothing outside src/scene includes this header.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/scene_file.h"

namespace lh {

// Live objects start at generation 1, so a handle with generation 0 never resolves: prototypes use it
// to name file objects by their index until Build points them at real ones.
inline constexpr uint32_t kFileRefGeneration = 0;

// Helpers of the loader's files, kept out of lh so that their short names cannot meet another's.
namespace load {

std::string childPointer(const std::string& ptr, std::string_view key);
std::string childPointer(const std::string& ptr, size_t index);
// A value as an error message shows it: short, with its kind.
std::string describe(const nlohmann::json& v);
std::string joinNames(const std::vector<std::string>& names);
// False for a value the 32-bit target cannot hold (not a number, out of range, not finite).
bool toFloat(const nlohmann::json& j, float& out);
bool toInt(const nlohmann::json& j, int& out);
bool toVec(const nlohmann::json& j, float* out, size_t n);
// `text` for a message, at most `max` bytes: control bytes as \xNN, and where that is longer, cut in the
// middle with "..." between whole UTF-8 characters and whole escapes.
std::string readable(std::string_view text, size_t max);
// Where in `text` arrays and objects first nest deeper than `maxDepth` (1-based line and column), or
// nullopt; brackets inside strings do not count. A scan ahead of the parser, so the tree is never built.
struct TextPosition {
    size_t line = 1;
    size_t column = 1;
};
std::optional<TextPosition> firstTooDeep(std::string_view text, int maxDepth);
// `text` without its layout: the spaces, tabs and line breaks between tokens are dropped, except one space
// where two tokens would otherwise touch ("1 2" stays two numbers); strings are kept byte for byte, an
// unclosed one to the end. The same tokens in the same order, so it parses to the same value or fails
// where the text fails, and nests as deep.
std::string squeezeLayout(std::string_view text);

}  // namespace load

class SceneParser {
public:
    // What a binding record read from the file said, for its check against the classes.
    struct BindingSeen {
        std::string* call = nullptr;
        bool callGiven = false;
        std::string callPtr;
        OpArg* arg = nullptr;
        const nlohmann::json* argJson = nullptr;
        std::string argPtr;
        int target = -1;
        std::string targetPtr;
    };

    explicit SceneParser(const ParseOptions& o);

    std::optional<LoadError> run(const nlohmann::json& root);
    SceneFile take() { return std::move(file_); }

    bool failed() const { return error_.has_value(); }
    // Only the first failure is kept; later ones are dropped.
    void fail(std::string pointer, std::string detail) {
        if (!error_) error_ = LoadError{"", std::move(pointer), std::move(detail)};
    }
    // Points `out` at the file object `j` names; returns its index, or -1 after failing.
    int resolveRef(const nlohmann::json& j, const std::string& ptr, const RefKind& kind, RefBase& out);
    void checkBinding(BindingSeen& b);

private:
    struct Pending {
        int object;
        size_t slot;
        const nlohmann::json* fields;
        std::string pointer;
    };

    bool checkKeys(const nlohmann::json& obj, const std::string& ptr, const std::vector<std::string>& keys,
                   const char* what);
    void collect(const nlohmann::json& node, const std::string& ptr, int parent, bool isTemplate);
    void readTransform(const nlohmann::json& t, const std::string& ptr, ObjectDef& def);
    void readComponents(const nlohmann::json& list, const std::string& ptr, int object);
    void readFields(const Pending& p);
    // The class's own load check on a prototype whose fields are read: "" when it has none or passes.
    std::string classCheck(const Component& proto) const;
    const std::map<std::string, std::vector<ArgKind>, std::less<>>& opsOf(const ClassInfo& info);

    const ClassRegistry& classes_;
    SceneFile file_;
    std::vector<std::string> rawPaths_;
    size_t pathBytes_ = 0;  // of rawPaths_, against kSceneMaxPathBytes
    std::map<std::string, int, std::less<>> pathUses_[2];
    std::vector<Pending> pending_;
    std::map<std::string, std::map<std::string, std::vector<ArgKind>, std::less<>>, std::less<>> ops_;
    std::optional<LoadError> error_;
};

// Reads the described fields of `proto` from `fields` (the component's "fields" object, at `pointer`),
// checking the binding records among them; failures go to `parser`.
void ReadComponentFields(SceneParser& parser, const nlohmann::json& fields, const std::string& pointer,
                         Component& proto);

}  // namespace lh
