#include "scene/scene_file.h"

#include <fstream>
#include <sstream>

#include "scene/scene_load.h"

namespace lh {

using nlohmann::json;

std::string LoadError::message() const {
    std::string out = source;
    if (!pointer.empty()) out += (out.empty() ? "" : ": ") + pointer;
    return out + (out.empty() ? "" : ": ") + detail;
}

int SceneFile::find(std::string_view path, bool isTemplate) const {
    const auto& m = paths_[isTemplate ? 1 : 0];
    auto it = m.find(path);
    return it == m.end() ? -1 : it->second;
}

std::variant<SceneFile, LoadError> SceneFile::Parse(std::string_view text, const ParseOptions& options) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
        return LoadError{options.source, "", "not valid JSON: " + what};
    }
    SceneParser parser(options);
    if (auto error = parser.run(root)) {
        error->source = options.source;
        return *error;
    }
    return parser.take();
}

std::variant<SceneFile, LoadError> SceneFile::ParseFile(const std::filesystem::path& path, ParseOptions options) {
    if (options.source.empty()) options.source = path.string();
    std::ifstream in(path, std::ios::binary);
    if (!in) return LoadError{options.source, "", "cannot open the scene file"};
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return LoadError{options.source, "", "cannot read the scene file"};
    return Parse(text.str(), options);
}

}  // namespace lh
