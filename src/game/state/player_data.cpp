/*
 * Steps a run's level and its record: OnCreate loads the stored level, then OnStart loads the
 * record and makes the first SetLevel step, so a stored 0 starts at 1.
 */
#include "game/state/player_data.h"

#include "game/state/prefs.h"
#include "game/state/saved_keys.h"
#include "game/state/saved_values.h"
#include "game/state/wallet.h"

namespace lh {

// Integer division: level 59 is still loop 1, level 60 gives 20 / 20 + 1 = 2.
int LevelLoopOf(int level) {
    return level <= 40 ? 1 : (level - 40) / 20 + 1;
}

void PlayerData::OnCreate() {
    LevelChange.RemoveAllListeners();
    level = SavedCount(keys::kWaveLevelContinue);
}

void PlayerData::OnStart() {
    // Without this read first, SetLevel would compare with 0 and overwrite a higher saved record.
    recordLevel = SavedCount(keys::kRecordLevel);
    SetLevel();
}

void PlayerData::SetLevel() {
    level = SaturatingAdd(level, 1);
    LevelChange.Invoke(level);
    if (level > recordLevel) {
        recordLevel = level;
        Prefs().setInt(keys::kRecordLevel, recordLevel);
    }
}

int PlayerData::LevelLoopValue() {
    levelLoop = LevelLoopOf(level);
    return levelLoop;
}

void PlayerData::Describe(Visitor& v) {
    v.field("level", level, {.hidden = true});
    v.field("recordLevel", recordLevel, {.hidden = true});
    v.field("levelLoop", levelLoop, {.hidden = true});
    v.op("SetLevel", &PlayerData::SetLevel);
}

}  // namespace lh
