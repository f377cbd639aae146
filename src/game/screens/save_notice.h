// SaveNotice: the banner across the top that tells the player what the terminal would otherwise keep to
// itself about the save:
//   - the save file could not be used (another copy of the game holds it, or the disk refuses it) and the
//     run plays on a save kept in memory: the scene's own text, for the first seconds of every scene;
//   - the save found at launch was damaged or not ours and a new game started: once per app run, with
//     where the old file is kept;
//   - writes are failing (a full disk, an I/O error): for as long as they fail, over anything else; it
//     clears when a write lands again.
#pragma once

#include <string>

#include "engine/world.h"
#include "platform/ui/widgets.h"

namespace lh {

class SaveNotice : public Component {
    LH_COMPONENT(SaveNotice)
public:
    static constexpr float kShowSeconds = 8.0f;  // real time: a paused game does not hold it up
    // Long enough to read a file's path.
    static constexpr float kMovedAsideSeconds = 15.0f;
    static constexpr const char* kDiskFullText = "Progress is not being saved: the disk is full";
    static constexpr const char* kWriteErrorText =
        "Progress is not being saved: the save file cannot be written";

    Ref<GameObject> banner;  // scene setting; hidden in the scene; its label holds the memory-only text
    float _timer = 0.0f;     // real seconds the timed text still shows

    // Whether this app run has told of a save moved aside.
    static inline bool _movedAsideTold = false;
    static void DescribeStatics(Visitor&) {}
    static void ResetStatics() { _movedAsideTold = false; }

    static std::string MovedAsideText(const std::string& keptAs);

    void OnStart() override;
    void OnUpdate() override;

    void Describe(Visitor& v) override;

private:
    // Shows the write failure, else the timed text while its time runs, else nothing.
    void refresh();

    Ref<Text> _label;
    std::string _timedText;
};

}  // namespace lh
