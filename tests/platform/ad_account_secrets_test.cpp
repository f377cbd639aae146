// The ad account's secrets outside the command line: the environment between the flag and the settings
// file, and no core dump once a key from outside the build is loaded.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ads/ad_account.h"
#include "platform/log/log.h"

using namespace lh;

namespace {

namespace fs = std::filesystem;

const std::string kKeyA(86, 'a');
const std::string kKeyB(86, 'B');
const std::string kKeyC(86, '_');
const std::string kUnitA = "0123456789abcdef";

class AdSecrets : public ::testing::Test {
protected:
    void SetUp() override {
        log.setCapture(true);
        std::string tmpl = (fs::temp_directory_path() / "lh-secrets-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        unsetenv(SdkKeyTag::kEnvironment);
        unsetenv(AdUnitIdTag::kEnvironment);
    }
    void TearDown() override {
        unsetenv(SdkKeyTag::kEnvironment);
        unsetenv(AdUnitIdTag::kEnvironment);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void settingsKey(const std::string& key) {
        std::ofstream(dir / kSettingsFileName) << "{\"ads_sdk_key\": \"" << key << "\"}";
    }
    fs::path dir;
    Log log;
};

TEST_F(AdSecrets, TheEnvironmentComesAfterTheFlagAndBeforeTheSettingsFile) {
    settingsKey(kKeyC);
    struct Case {
        const char* what;
        std::optional<std::string> flag;
        const char* env;  // nullptr: unset
        std::string key;
    };
    const Case cases[] = {
        {"the file", std::nullopt, nullptr, kKeyC},
        {"the environment over the file", std::nullopt, kKeyB.c_str(), kKeyB},
        {"an empty variable is unset", std::nullopt, "", kKeyC},
        {"the flag over the environment", kKeyA, kKeyB.c_str(), kKeyA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.env)
            setenv(SdkKeyTag::kEnvironment, c.env, 1);
        else
            unsetenv(SdkKeyTag::kEnvironment);
        AdAccount a = loadAdAccount(dir, AdAccountFlags{c.flag, std::nullopt}, log);
        EXPECT_EQ(a.sdkKey.reveal(), c.key);
        EXPECT_TRUE(a.usable());
    }
    setenv(AdUnitIdTag::kEnvironment, kUnitA.c_str(), 1);
    EXPECT_EQ(loadAdAccount(dir, {}, log).rewardedAdUnitId.reveal(), kUnitA);
    // A malformed variable is a malformed setting: named in the log, never shown, and no ads.
    setenv(AdUnitIdTag::kEnvironment, "not-hex", 1);
    EXPECT_FALSE(loadAdAccount(dir, {}, log).usable());
    EXPECT_TRUE(log.contains("ads_rewarded_ad_unit is malformed"));
    EXPECT_FALSE(log.contains("not-hex"));
}

// In a child process each, so that the test process keeps its own limits. The child's exit code: 0 when
// cores were on after the built-in account and off after the given one.
int CoresAfterLoading(const fs::path& dir, const AdAccountFlags& flags, const char* envKey) {
    const pid_t child = fork();
    if (child == 0) {
        Log quiet;
        quiet.setCapture(true);
        rlimit some{};
        getrlimit(RLIMIT_CORE, &some);
        if (some.rlim_max == 0) _exit(5);  // cores were never possible here: nothing to show
        some.rlim_cur = some.rlim_max == RLIM_INFINITY ? 4096 : some.rlim_max;
        setrlimit(RLIMIT_CORE, &some);
        prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
        loadAdAccount({}, {}, quiet);  // no folder, no flag, no variable: the built-in account hides nothing
        rlimit now{};
        getrlimit(RLIMIT_CORE, &now);
        if (now.rlim_cur == 0) _exit(2);
        if (prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 1) _exit(3);
        if (envKey) setenv(SdkKeyTag::kEnvironment, envKey, 1);
        loadAdAccount(dir, flags, quiet);
        getrlimit(RLIMIT_CORE, &now);
        _exit(now.rlim_cur == 0 && prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(AdSecrets, AKeyFromOutsideTheBuildSwitchesCoreDumpsOff) {
    EXPECT_EQ(CoresAfterLoading(dir, AdAccountFlags{kKeyA, std::nullopt}, nullptr), 0) << "a flag";
    EXPECT_EQ(CoresAfterLoading(dir, {}, kKeyB.c_str()), 0) << "the environment";
    settingsKey(kKeyC);
    EXPECT_EQ(CoresAfterLoading(dir, {}, nullptr), 0) << "the settings file";
}

}  // namespace
