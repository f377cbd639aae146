/*
 * Picks the file a window session is recorded into, when the settings ask for it. It makes the
 * sessions folder, removes the oldest recordings by name and returns a name that is free at that
 * moment, without creating the file.
 */
#include "app/replay_sessions.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/ads/ad_account.h"
#include "platform/log/log.h"

namespace lh {

namespace {

namespace fs = std::filesystem;

bool recordingAsked(const fs::path& dataDir, Log& log) {
    std::ifstream in(dataDir / kSettingsFileName);
    if (!in) return false;
    // Parsing without exceptions gives a discarded value for broken JSON, which is not an object,
    // so such a file counts as the setting being off.
    const nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
    if (!settings.is_object() || !settings.contains(kRecordSessionsSetting)) return false;
    const nlohmann::json& v = settings[kRecordSessionsSetting];
    if (v.is_boolean()) return v.get<bool>();
    log.warn(std::string("the setting ") + kRecordSessionsSetting +
             " is not true or false; sessions are not recorded");
    return false;
}

// "session-20270104-161200-1.lhr": names that sort as the sessions were played, the last number telling
// apart sessions of the same second.
fs::path sessionPath(const fs::path& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 1;; ++n) {
        char name[64];
        // The zero padding keeps 002 ahead of 010 when names are sorted as text.
        std::snprintf(name, sizeof name, "session-%s-%03d.lhr", stamp, n);
        if (!fs::exists(folder / name)) return folder / name;
    }
}

}  // namespace

std::string SessionRecordingPath(const fs::path& dataDir, Log& log) {
    if (!recordingAsked(dataDir, log)) return "";
    const fs::path folder = dataDir / "sessions";
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".lhr") kept.push_back(entry.path());
    std::sort(kept.begin(), kept.end());
    const size_t room = kKeptSessions - 1;
    // One place is left for the new file: of 7 recordings the first 3 go and 4 stay. Testing the
    // size first keeps the unsigned subtraction from wrapping when there are fewer than 4.
    for (size_t i = 0; kept.size() > room && i < kept.size() - room; ++i) fs::remove(kept[i], ec);
    return sessionPath(folder).string();
}

}  // namespace lh
