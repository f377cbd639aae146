#include "scene/scene_file.h"

#include "platform/files/regular_file.h"
#include "scene/scene_load.h"

namespace lh {

using nlohmann::json;

namespace {

constexpr size_t kShownPointer = 160;
constexpr size_t kShownDetail = 320;

std::string mib(size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

// The library's own words without its "[json.exception.parse_error.101] " tag.
std::string jsonWhat(const json::exception& e) {
    std::string what = e.what();
    if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
    return what;
}

}  // namespace

std::string LoadError::message() const {
    std::string out = load::readable(source, kShownPointer);
    if (!pointer.empty()) out += (out.empty() ? "" : ": ") + load::readable(pointer, kShownPointer);
    return out + (out.empty() ? "" : ": ") + load::readable(detail, kShownDetail);
}

int SceneFile::find(std::string_view path, bool isTemplate) const {
    const auto& m = paths_[isTemplate ? 1 : 0];
    auto it = m.find(path);
    return it == m.end() ? -1 : it->second;
}

std::variant<SceneFile, LoadError> SceneFile::Parse(std::string_view text, const ParseOptions& options) {
    if (text.size() > kSceneMaxBytes)
        return LoadError{
            options.source, "",
            "the scene is larger than " + mib(kSceneMaxBytes) + ", more than a scene file may hold"};
    // Most of a pretty-printed scene is layout, which the JSON lexer reads a character at a time: it reads
    // the squeezed text instead. A failure is found again in the text as given, so that the error names
    // the line and column in the file.
    const std::string squeezed = load::squeezeLayout(text);
    if (auto deep = load::firstTooDeep(squeezed, kSceneMaxDepth)) {
        const load::TextPosition at = load::firstTooDeep(text, kSceneMaxDepth).value_or(*deep);
        return LoadError{options.source, "",
                         "arrays and objects nest deeper than " + std::to_string(kSceneMaxDepth) +
                             " levels at line " + std::to_string(at.line) + ", column " +
                             std::to_string(at.column)};
    }
    json root;
    try {
        root = json::parse(squeezed.begin(), squeezed.end());
    } catch (const json::exception&) {
        try {
            root = json::parse(text.begin(), text.end());
        } catch (const json::exception& e) {  // syntax errors, and numbers beyond a double such as 1e400
            return LoadError{options.source, "", "not valid JSON: " + jsonWhat(e)};
        }
    }
    SceneParser parser(options);
    std::optional<LoadError> error;
    try {
        error = parser.run(root);
    } catch (const json::exception& e) {  // a read the walk's checks missed: still a refusal, not an abort
        error = LoadError{"", "", "cannot read the scene: " + jsonWhat(e)};
    }
    if (error) {
        error->source = options.source;
        return *error;
    }
    return parser.take();
}

std::variant<SceneFile, LoadError> SceneFile::ParseFile(const std::filesystem::path& path,
                                                        ParseOptions options) {
    if (options.source.empty()) options.source = path.string();
    // A regular file only (a named pipe or a device is refused, never waited on or read without end), and
    // within the limit.
    FileText file = ReadRegularFile(path, kSceneMaxBytes);
    if (file.missing) return LoadError{options.source, "", "cannot open the scene file"};
    if (file.tooLarge)
        return LoadError{
            options.source, "",
            "the scene file is larger than " + mib(kSceneMaxBytes) + ", more than a scene file may hold"};
    if (!file.ok()) return LoadError{options.source, "", "the scene file " + file.error};
    return Parse(file.text, options);
}

}  // namespace lh
