// The advertising account: the SDK key and the rewarded ad-unit identifier, where they come from (a flag,
// then an environment variable, then <data>/settings.json, then the built-in defaults) and whether they
// are well formed.
// Both are secrets: their type formats as "<hidden>" through streams and JSON, and every message
// about them names the setting, never the value. Only the ad service reads the text itself.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace lh {

class Log;

inline constexpr std::string_view kHiddenText = "<hidden>";

// A configuration text that must never reach a log, a screen, a dump or a report.
template <class Tag>
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string text) : text_(std::move(text)), wellFormed_(Tag::wellFormed(text_)) {}

    bool wellFormed() const { return wellFormed_; }
    // For the ad service's own comparisons; never pass the result to anything that prints.
    const std::string& reveal() const { return text_; }

    friend bool operator==(const SecretText& a, const SecretText& b) { return a.text_ == b.text_; }
    friend std::ostream& operator<<(std::ostream& os, const SecretText&) { return os << kHiddenText; }
    template <class Json>
    friend void to_json(Json& j, const SecretText&) {
        j = std::string(kHiddenText);
    }

private:
    std::string text_;
    bool wellFormed_ = false;
};

// 86 characters of ASCII letters, digits, '-' and '_'.
struct SdkKeyTag {
    static constexpr std::string_view kSetting = "ads_sdk_key";
    static constexpr const char* kEnvironment = "LANEHOLD_ADS_SDK_KEY";
    static bool wellFormed(std::string_view text);
};
// 16 lowercase hexadecimal digits.
struct AdUnitIdTag {
    static constexpr std::string_view kSetting = "ads_rewarded_ad_unit";
    static constexpr const char* kEnvironment = "LANEHOLD_ADS_AD_UNIT";
    static bool wellFormed(std::string_view text);
};
using SdkKey = SecretText<SdkKeyTag>;
using AdUnitId = SecretText<AdUnitIdTag>;

struct AdAccount {
    SdkKey sdkKey;
    AdUnitId rewardedAdUnitId;

    // The built-in account, well formed.
    static AdAccount defaults();
    bool usable() const { return sdkKey.wellFormed() && rewardedAdUnitId.wellFormed(); }
};

// What the command line gives; an absent flag leaves the setting to the file.
struct AdAccountFlags {
    std::optional<std::string> sdkKey;
    std::optional<std::string> rewardedAdUnitId;
};

// The settings file of the data folder, and the most it may hold (a few short settings).
inline constexpr std::string_view kSettingsFileName = "settings.json";
inline constexpr size_t kSettingsMaxBytes = size_t{64} << 10;

// Each setting from its flag, else from its environment variable (an empty one counts as unset), else from
// <dataDir>/settings.json, else the default. Once a setting comes from anywhere but the build, the process
// writes no core dump and is not dumpable (KeepSecretsOutOfCores): a core would hold the key. A missing file
// is no fault. A file that is not a JSON object, or not a regular file within kSettingsMaxBytes (a named
// pipe, /dev/zero), costs one log line naming the file and leaves both settings to the defaults; a setting
// that is given but malformed (not a text, or not of its form) costs one log line
// naming the setting and stays malformed, so that no ad is served with it. An empty dataDir reads no file.
AdAccount loadAdAccount(const std::filesystem::path& dataDir, const AdAccountFlags& flags, Log& log);

// No core file for this process from now on (its soft core size limit 0) and, on Linux, not dumpable (no
// core, no /proc memory or ptrace by other processes of the user). False when the limit could not be set.
bool KeepSecretsOutOfCores();

}  // namespace lh
