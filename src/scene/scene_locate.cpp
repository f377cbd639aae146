// Where the default scene file lies on disk.
#include <cstdlib>

#include "scene/scene_file.h"

namespace lh {

// Lists the folders that may hold the game's assets, from the environment override through those
// worked out from the running executable to the build-time one, and picks the first that holds a
// regular scene.json.
std::vector<std::filesystem::path> AssetFolders() {
    namespace fs = std::filesystem;
    std::vector<fs::path> folders;
    if (const char* src = std::getenv("LANEHOLD_SOURCE_DIR"); src && *src)
        folders.push_back(fs::path(src) / "assets");
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, only the two folders derived from the executable are left out.
    if (!ec) {
        fs::path bin = exe.parent_path();
        folders.push_back(bin / "assets");
        folders.push_back(bin.parent_path() / "share" / "lanehold");
    }
#ifdef LANEHOLD_BUILD_ASSETS
    folders.emplace_back(LANEHOLD_BUILD_ASSETS);  // the source tree this binary was built from
#endif
    return folders;
}

std::filesystem::path FindDefaultScene() {
    namespace fs = std::filesystem;
    const fs::path file = "scene.json";
    const std::vector<fs::path> folders = AssetFolders();
    std::error_code ec;
    for (const auto& f : folders)
        if (fs::is_regular_file(f / file, ec)) return f / file;
    return folders.empty() ? fs::path("assets") / file : folders.front() / file;
}

}  // namespace lh
