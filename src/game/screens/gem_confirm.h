// GemConfirm: the window that asks once before a large gem spend ("Finish for 14 gems?"), YES paying and
// NO leaving the gems where they are. The question is turned off by the settings' ASK FOR GEMS row.
#pragma once

#include <functional>
#include <string>

#include "engine/world.h"
#include "game/shared/gem_ask.h"
#include "platform/ui/widgets.h"

namespace lh {

class GemConfirm : public Component, public GemAsk {
    LH_COMPONENT(GemConfirm)
public:
    // Scene settings.
    Ref<GameObject> window;
    Ref<Text> questionText;

    bool _isOpen = false;

    // Without its window the spend pays as if asking were off.
    bool MayPayGems(int gems, const std::string& question, std::function<void()> payAgain) override;
    void Yes();
    void No();

    void Describe(Visitor& v) override;

private:
    std::function<void()> pending_;
    bool approved_ = false;  // set only while YES repeats the spend
};

}  // namespace lh
