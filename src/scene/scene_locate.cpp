// Where the default scene file lies on disk.
#include <cstdlib>

#include "scene/scene_file.h"

namespace lh {

std::filesystem::path FindDefaultScene() {
    namespace fs = std::filesystem;
    const fs::path rel = fs::path("assets") / "scene.json";
    std::vector<fs::path> bases;
    if (const char* src = std::getenv("LANEHOLD_SOURCE_DIR"); src && *src) bases.emplace_back(src);
    std::error_code ec;
    bases.push_back(fs::current_path(ec));
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        bases.push_back(exe.parent_path());
        bases.push_back(exe.parent_path().parent_path());
    }
    for (const auto& b : bases)
        if (!b.empty() && fs::is_regular_file(b / rel, ec)) return b / rel;
    return rel;
}

}  // namespace lh
