// The game's own icon set, drawn as vector shapes so that buttons say what they do without any bitmap:
// pause, play, sound on and off, coin, gem, sword, shield, tower, the five spells and the usual controls.
// An Image's "sprite" picks an icon by name ("coin", "icon_coin", "CoinIcon" and a few synonyms).
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/canvas2d.h"

namespace lh {

enum class Icon {
    None,
    Pause,
    Play,
    SoundOn,
    SoundOff,
    Coin,
    Gem,
    Sword,
    Shield,
    Tower,
    Heal,
    Turret,
    Bomb,
    Slow,
    Fire,
    Mortar,
    Lightning,
    Star,
    Lock,
    Close,
    Back,
    Settings,
    Plus,
    Check,
    Ad,
    Upgrade,
    Clock,
    Gift,
    Home,
    Restart,
    Speed,
    Skull,
    Info,
    Exchange,
};

// The icon a sprite name stands for; Icon::None when it names none (the image is then a plain panel).
Icon IconForSprite(std::string_view sprite);
// Every icon with its main name, for tests and the icon sheet.
std::vector<std::pair<Icon, const char*>> AllIcons();

// Draws `icon` centred in the square `box` (x, y, side, side), its own colours multiplied by `tint`.
void DrawIcon(Canvas2D& canvas, Icon icon, const glm::vec4& box, const glm::vec4& tint);

}  // namespace lh
