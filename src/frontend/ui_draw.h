// The UI pass as geometry: every visible widget of the scene (Image, ProgressBar, Toggle, Button, Text) in
// the Ui's drawing order, turned into triangles for one draw call. Panels are rounded, buttons are raised
// plates with the game's own icons, images honour their fill, labels are laid out rich text, and colours keep
// the alpha they are given (a price the player cannot pay shows at alpha 80/255).
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "frontend/battle_overlay.h"
#include "frontend/canvas2d.h"
#include "frontend/font.h"
#include "platform/screen/screen.h"
#include "platform/ui/rect_transform.h"

namespace lh {

class World;

struct UiDrawOptions {
    glm::vec2 screen = Screen::DefaultSize();  // pixels
    float dp = Screen::kDefaultDp;             // pixels per density-independent pixel
    const BattleOverlay* battle = nullptr;     // drawn under every widget
};

struct UiDrawStats {
    int widgets = 0;  // objects that drew something
    int labels = 0;   // texts that produced glyphs
    int glyphs = 0;
    bool coversScreen = false;  // an opaque square panel fills the whole screen: nothing under it shows
};

// Appends to `out`. The scaler and the pressed look come from the world's Ui service when there is one.
UiDrawStats BuildUiGeometry(World& world, const FontAtlas& font, const UiDrawOptions& options,
                            std::vector<UiVertex>& out);

}  // namespace lh
