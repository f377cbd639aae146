#include "platform/ads/ad_account.h"

#include <cstdlib>
#if (defined(__linux__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#include <sys/resource.h>
#endif
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/prctl.h>
#endif

#include "platform/files/regular_file.h"
#include "platform/log/log.h"

namespace lh {

namespace {

// The development account of this build. Real builds replace it through the settings file or the flags.
constexpr std::string_view kDefaultSdkKey =
    "xp5QEz-_x9L6HzGpPwEvEzUz_BMHaRZCZSIIMoK9s_uyA3q09mzHR8l-s9t-kFlTAYarl9ZZxX1qIYUsQRMq3c";
constexpr std::string_view kDefaultAdUnitId = "5d1c0a7e93b2f468";

bool isKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

void logMalformed(Log& log, std::string_view setting) {
    log.warn("ads: the setting " + std::string(setting) + " is malformed; rewarded ads are off");
}

// The setting's text from the flag, else the environment, else the file; the fallback when none gives it
// (`given` then stays false). A value of the wrong JSON type gives "" so that it stays malformed.
template <class Secret, class Tag>
Secret pick(const std::optional<std::string>& flag, const nlohmann::json& file, std::string_view fallback,
            Log& log, bool& given) {
    const std::string_view setting = Tag::kSetting;
    std::optional<std::string> text = flag;
    if (const char* env = std::getenv(Tag::kEnvironment); !text && env && *env) text = std::string(env);
    if (!text && file.is_object() && file.contains(setting)) {
        const auto& v = file.at(std::string(setting));
        text = v.is_string() ? v.get<std::string>() : std::string();
    }
    if (!text) return Secret(std::string(fallback));
    given = true;
    Secret s(std::move(*text));
    if (!s.wellFormed()) logMalformed(log, setting);
    return s;
}

}  // namespace

bool SdkKeyTag::wellFormed(std::string_view text) {
    if (text.size() != 86) return false;
    for (char c : text)
        if (!isKeyChar(c)) return false;
    return true;
}

bool AdUnitIdTag::wellFormed(std::string_view text) {
    if (text.size() != 16) return false;
    for (char c : text)
        if (!isLowerHex(c)) return false;
    return true;
}

AdAccount AdAccount::defaults() {
    return AdAccount{SdkKey(std::string(kDefaultSdkKey)), AdUnitId(std::string(kDefaultAdUnitId))};
}

AdAccount loadAdAccount(const std::filesystem::path& dataDir, const AdAccountFlags& flags, Log& log) {
    nlohmann::json file;  // null: no file, or a file that could not be used
    if (!dataDir.empty()) {
        FileText text = ReadRegularFile(dataDir / kSettingsFileName, kSettingsMaxBytes);
        if (!text.ok() && !text.missing) {
            log.warn("ads: " + std::string(kSettingsFileName) + " " + text.error +
                     "; the built-in ad settings stay");
        } else if (text.ok()) {
            // Never log the parser's message: it quotes the text around the fault, which may be a secret.
            file = nlohmann::json::parse(text.text, nullptr, /*allow_exceptions=*/false);
            if (!file.is_object()) {
                log.warn("ads: " + std::string(kSettingsFileName) +
                         " is not a JSON object; the built-in ad settings stay");
                file = nullptr;
            }
        }
    }
    AdAccount a;
    bool given = false;
    a.sdkKey = pick<SdkKey, SdkKeyTag>(flags.sdkKey, file, kDefaultSdkKey, log, given);
    a.rewardedAdUnitId =
        pick<AdUnitId, AdUnitIdTag>(flags.rewardedAdUnitId, file, kDefaultAdUnitId, log, given);
    if (given && !KeepSecretsOutOfCores()) log.warn("ads: core dumps could not be switched off");
    return a;
}

bool KeepSecretsOutOfCores() {
#if (defined(__linux__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
    // The soft limit is the one a core obeys; the hard one is left, as lowering it could not be undone.
    rlimit limit{};
    bool limited = ::getrlimit(RLIMIT_CORE, &limit) == 0;
    limit.rlim_cur = 0;
    limited = limited && ::setrlimit(RLIMIT_CORE, &limit) == 0;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
    return limited;
#else
    return true;  // no core files here (the browser)
#endif
}

}  // namespace lh
