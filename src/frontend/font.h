// Text for the UI: a signed-distance glyph atlas built at start from a TrueType font (DejaVu Sans), so one
// small atlas draws crisp labels at any size, bold by a lower edge threshold and italic by a slant; and the
// layout of rich-text runs into glyph quads inside a label's rectangle (alignment, word wrap, new lines).
// The bake takes tens of milliseconds, so a built atlas is kept in a cache folder, keyed by the font file's
// bytes, the bake size and the atlas layout; a cache file that does not match or is damaged is baked anew.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/rich_text.h"
#include "platform/ui/widgets.h"

namespace lh {

struct GlyphInfo {
    float advance = 0;       // pixels at the bake size
    glm::vec2 offset{0.0f};  // from the pen on the baseline to the quad's top-left, at the bake size
    glm::vec2 size{0.0f};    // quad size at the bake size (0 for a blank such as the space)
    glm::vec4 uv{0.0f};      // u0, v0, u1, v1
};

// Where FontAtlas::build looks for an atlas baked before from the same font bytes and size: first the
// folders the build baked into (read only: the build's assets, an installed copy's share folder), then the
// user's cache, where a fresh bake is kept (a cache that cannot be written is no error).
struct AtlasFolders {
    AtlasFolders() = default;
    AtlasFolders(std::filesystem::path cacheDir) : cache(std::move(cacheDir)) {}
    std::vector<std::filesystem::path> baked;
    std::filesystem::path cache;
};

class FontAtlas {
public:
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The size the game's atlas is baked at, at build time and at a start alike.
    static constexpr float kBakePx = 40.0f;

    // Reads the font and bakes Latin, Latin-1, Cyrillic and a few symbols. False and a message when the file
    // is missing or is not a font. An atlas already baked in one of `folders` is read instead of baking.
    bool build(const std::string& path, std::string& error, float bakePx = kBakePx,
               const AtlasFolders& folders = {});
    // Whether the last build() read its atlas from a folder rather than baking it.
    bool fromCache() const { return fromCache_; }

    bool ready() const { return !pixels_.empty(); }
    // A codepoint the font lacks reads as '?'.
    const GlyphInfo& glyph(uint32_t codepoint) const;
    float bakePx() const { return bakePx_; }
    // For text of `px` pixels: distance from line top to baseline, and from one line to the next.
    float ascent(float px) const { return px * ascent_; }
    float lineHeight(float px) const { return px * lineHeight_; }

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // A spot of the atlas that reads fully inside: solid shapes use it.
    glm::vec2 solidUv() const {
        return glm::vec2(2.0f / static_cast<float>(width_), 2.0f / static_cast<float>(height_));
    }
    size_t glyphCount() const { return glyphs_.size(); }

    // Distance-field threshold at the glyph outline; bold text uses a lower one.
    static constexpr float kEdge = 0.5f;
    static constexpr float kBoldEdge = 0.41f;

private:
    void bake(const void* fontInfo, float scale);
    bool readCache(const std::filesystem::path& file, uint64_t key);
    void writeCache(const std::filesystem::path& file, uint64_t key) const;

    bool fromCache_ = false;
    std::unordered_map<uint32_t, GlyphInfo> glyphs_;
    GlyphInfo missing_;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    float bakePx_ = 40.0f;
    float ascent_ = 0.8f;      // per pixel of text size
    float lineHeight_ = 1.2f;  // per pixel of text size
};

// Decodes UTF-8; malformed bytes read as U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

struct PlacedGlyph {
    glm::vec4 quad{0.0f};  // x, y, w, h on screen
    glm::vec4 uv{0.0f};
    glm::vec4 color{1.0f};
    bool bold = false;
    bool italic = false;
};

struct TextLayoutOptions {
    float px = 20.0f;         // the label's size on screen
    float sizeScale = 1.0f;   // screen pixels per reference pixel, for <size=..> runs
    glm::vec4 rect{0.0f};     // x, y, w, h
    TextAlignment alignment;  // -1/0/+1: left/centre/right, top/centre/bottom
    bool wrap = true;         // break lines at spaces to fit the width
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // blanks are not listed
    glm::vec2 size{0.0f};             // of the laid-out block
    int lines = 0;
};

TextLayout LayoutText(const FontAtlas& font, const std::vector<TextRun>& runs,
                      const TextLayoutOptions& options);

}  // namespace lh
