// PlayerData: the level of the current run and the best level ever reached. One per game scene.
// SetLevel() is the only level step; the record is stored the moment it is beaten.
#pragma once

#include "engine/world.h"
#include "game/state/data_event.h"

namespace lh {

class PlayerData : public Component {
    LH_COMPONENT(PlayerData)
public:
    DataEvent LevelChange;
    int level = 0;
    int recordLevel = 0;
    int levelLoop = 0;

    void OnCreate() override;
    void OnStart() override;

    void SetLevel();
    int GetLevel() const { return level; }
    int GetRecordLevel() const { return recordLevel; }
    // 1 up to level 40, then one more every 20 levels.
    int LevelLoopValue();

    void Describe(Visitor& v) override;
};

// The level loop of a level, as the analytics report it.
int LevelLoopOf(int level);

}  // namespace lh
