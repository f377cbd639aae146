// Rich-text markup in labels, as the scene and the game write it: <color=#8FFF00>+50</color>, <b>, <i>,
// <size=40>. Labels keep the markup as given; these helpers split it into styled runs for drawing and
// strip it for measuring. A tag that is not understood, or a closing tag with nothing open, stays as text.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

struct TextRun {
    std::string text;
    glm::vec4 color{1.0f};
    bool bold = false;
    bool italic = false;
    float size = 0.0f;  // 0: the label's own size
};

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (components 0..1), or one of a few colour names.
std::optional<glm::vec4> ParseHtmlColor(std::string_view text);

// Runs in order; adjacent text of one style forms one run. Tags left open last to the end.
std::vector<TextRun> ParseRichText(std::string_view text, const glm::vec4& baseColor = glm::vec4(1.0f));
// The text without its markup.
std::string PlainText(std::string_view text);

}  // namespace lh
