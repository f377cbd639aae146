/*
 * Builds a distance-field glyph atlas from a font's bytes and lays text out with its metrics.
 * Given folders, a build hashes the font and bake settings into a key, tries the atlas files named
 * by it, and otherwise bakes a new one; both routes fill the same glyph table, pixels and line
 * metrics. Layout gives nothing until a build has filled the pixels. It decodes the runs into
 * items, breaks these into lines, then places quads, scaling from the bake size to each run's
 * size.
 */
#include "frontend/font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace lh {

namespace {

constexpr int kPadding = 5;
constexpr float kOnEdge = 128.0f;
// Field values fall by 128 / 5 = 25.6 per pixel, so they go from 128 on the outline to 0 at the
// padding's outer rim, five pixels out.
constexpr float kDistScale = kOnEdge / kPadding;
constexpr int kAtlasWidth = 1024;

std::vector<uint32_t> bakedCodepoints() {
    std::vector<uint32_t> cps;
    for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
    for (uint32_t c = 0x400; c < 0x460; ++c) cps.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu,
                       0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x221Eu, 0x2605u, 0x2665u, 0x2713u, 0xFFFDu})
        cps.push_back(c);
    return cps;
}

// Bumped whenever the bake or the file layout changes, so old cache files stop matching.
constexpr uint32_t kCacheVersion = 1;
constexpr char kCacheMagic[4] = {'L', 'H', 'F', 'A'};
constexpr int kMaxAtlasHeight = 8192;
constexpr uint32_t kMaxCachedGlyphs = 4096;

// `h` carries a running hash, so successive calls chain several buffers into one key, as build()
// does with the font bytes, the layout tag and the bake size.
uint64_t Fnv1a(const unsigned char* data, size_t n, uint64_t h = 0xcbf29ce484222325ull) {
    for (size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
    return h;
}

// Plain little copies in and out of a byte buffer; the cache is read back only on the machine that wrote it.
template <class T>
void put(std::vector<unsigned char>& out, const T& v) {
    const auto* b = reinterpret_cast<const unsigned char*>(&v);
    out.insert(out.end(), b, b + sizeof(T));
}
template <class T>
bool take(const std::vector<unsigned char>& in, size_t& at, T& v) {
    if (in.size() - at < sizeof(T)) return false;
    std::memcpy(&v, in.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}
// The whole file in one read; false if it cannot be read.
bool readWhole(const std::filesystem::path& file, std::vector<unsigned char>& out) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

bool finiteAll(std::initializer_list<float> vs) {
    for (float v : vs)
        if (!std::isfinite(v)) return false;
    return true;
}

struct Bitmap {
    uint32_t cp;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* data = nullptr;
    int x = 0, y = 0;  // place in the atlas
};

}  // namespace

bool FontAtlas::build(const std::string& path, std::string& error, float bakePx,
                      const AtlasFolders& folders) {
    std::vector<unsigned char> ttf;
    if (!readWhole(path, ttf)) {
        error = "cannot read the font " + path;
        return false;
    }
    stbtt_fontinfo info;
    if (ttf.size() < 12 || stbtt_GetFontOffsetForIndex(ttf.data(), 0) < 0 ||
        !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "not a TrueType font: " + path;
        return false;
    }
    // A size of 4 or less, or NaN, falls back to kBakePx. It must be settled before the key is
    // hashed, and readCache() compares against it.
    bakePx_ = bakePx > 4.0f ? bakePx : kBakePx;
    fromCache_ = false;
    if (folders.baked.empty() && folders.cache.empty()) {
        bake(&info, stbtt_ScaleForPixelHeight(&info, bakePx_));
    } else {
        uint64_t key = Fnv1a(ttf.data(), ttf.size());
        const uint32_t tag[] = {kCacheVersion, static_cast<uint32_t>(kAtlasWidth),
                                static_cast<uint32_t>(kPadding)};
        key = Fnv1a(reinterpret_cast<const unsigned char*>(tag), sizeof(tag), key);
        key = Fnv1a(reinterpret_cast<const unsigned char*>(&bakePx_), sizeof(bakePx_), key);
        char name[40];
        std::snprintf(name, sizeof(name), "font-%016llx.atlas", static_cast<unsigned long long>(key));
        for (const std::filesystem::path& dir : folders.baked)
            if (!fromCache_) fromCache_ = readCache(dir / name, key);
        if (!fromCache_ && !folders.cache.empty()) fromCache_ = readCache(folders.cache / name, key);
        if (!fromCache_) {
            bake(&info, stbtt_ScaleForPixelHeight(&info, bakePx_));
            if (!folders.cache.empty()) writeCache(folders.cache / name, key);
        }
    }
    // Copied after either route, since glyph() hands this out for absent codepoints. A font
    // without '?' leaves it blank with no advance.
    auto q = glyphs_.find('?');
    missing_ = q != glyphs_.end() ? q->second : GlyphInfo{};
    return true;
}

void FontAtlas::bake(const void* fontInfo, float scale) {
    const auto* info = static_cast<const stbtt_fontinfo*>(fontInfo);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    // The descent is normally negative, so the subtraction spans the full height. With ascent
    // 1900, descent -500 and gap 240, span is 2400, ascent_ about 0.79 and lineHeight_ 2640 / 2400
    // = 1.1.
    float span = static_cast<float>(ascent - descent);
    ascent_ = static_cast<float>(ascent) / span;
    lineHeight_ = static_cast<float>(ascent - descent + gap) / span;

    std::vector<Bitmap> bitmaps;
    glyphs_.clear();
    for (uint32_t cp : bakedCodepoints()) {
        int index = stbtt_FindGlyphIndex(info, static_cast<int>(cp));
        // Index 0 means the font lacks the codepoint; leaving it out lets glyph() fall back to
        // '?'. The space is kept regardless.
        if (index == 0 && cp != 32) continue;
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(info, index, &advance, &lsb);
        GlyphInfo g;
        g.advance = static_cast<float>(advance) * scale;
        glyphs_[cp] = g;
        Bitmap b{cp};
        b.data = stbtt_GetGlyphSDF(info, scale, index, kPadding, static_cast<unsigned char>(kOnEdge),
                                   kDistScale, &b.w, &b.h, &b.xoff, &b.yoff);
        if (b.data) bitmaps.push_back(b);
    }
    // Shelf packing, tallest first; the top-left 4x4 texels stay solid for flat shapes.
    std::sort(bitmaps.begin(), bitmaps.end(), [](const Bitmap& a, const Bitmap& b) { return a.h > b.h; });
    // The first shelf starts at x = 6 and is at least 6 tall, which keeps glyphs off the solid
    // corner.
    int x = 6, y = 0, shelf = 6;
    for (Bitmap& b : bitmaps) {
        // One empty texel separates neighbours so that filtering does not mix them. At x = 1000 a
        // glyph 30 wide needs 1031 > 1024 and opens a new shelf below the tallest of the last.
        if (x + b.w + 1 > kAtlasWidth) {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        b.x = x;
        b.y = y;
        x += b.w + 1;
        shelf = std::max(shelf, b.h);
    }
    width_ = kAtlasWidth;
    // Doubles to a power of two, which readCache() insists on: 300 used rows need 301 and give
    // 512.
    height_ = 1;
    while (height_ < y + shelf + 1) height_ *= 2;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    for (int yy = 0; yy < 4; ++yy)
        for (int xx = 0; xx < 4; ++xx) pixels_[static_cast<size_t>(yy * width_ + xx)] = 255;
    for (Bitmap& b : bitmaps) {
        for (int row = 0; row < b.h; ++row)
            std::copy_n(b.data + row * b.w, b.w, pixels_.begin() + (b.y + row) * width_ + b.x);
        GlyphInfo& g = glyphs_[b.cp];
        g.offset = glm::vec2(static_cast<float>(b.xoff), static_cast<float>(b.yoff));
        g.size = glm::vec2(static_cast<float>(b.w), static_cast<float>(b.h));
        g.uv = glm::vec4(static_cast<float>(b.x) / width_, static_cast<float>(b.y) / height_,
                         static_cast<float>(b.x + b.w) / width_, static_cast<float>(b.y + b.h) / height_);
        stbtt_FreeSDF(b.data, nullptr);
    }
}

// Layout: magic, version, key, width, height, bake size, ascent, line height, glyph count, the glyphs
// (codepoint, advance, offset, size, uv), then the pixels; nothing may follow.
bool FontAtlas::readCache(const std::filesystem::path& file, uint64_t key) {
    // Parses into locals and touches the members only once every check has passed, so a rejected
    // file leaves the atlas as it was for the next folder or the bake. The reads must keep the
    // order of the puts in writeCache().
    std::vector<unsigned char> b;
    if (!readWhole(file, b)) return false;
    size_t at = 0;
    char magic[4];
    uint32_t version = 0, count = 0;
    uint64_t storedKey = 0;
    int32_t w = 0, h = 0;
    float px = 0, ascent = 0, line = 0;
    if (!take(b, at, magic) || std::memcmp(magic, kCacheMagic, 4) != 0) return false;
    if (!take(b, at, version) || version != kCacheVersion || !take(b, at, storedKey) || storedKey != key)
        return false;
    if (!take(b, at, w) || !take(b, at, h) || !take(b, at, px) || !take(b, at, ascent) ||
        !take(b, at, line) || !take(b, at, count))
        return false;
    // h & (h - 1) is zero only for powers of two: 512 & 511 is 0, 600 & 599 is 592. Comparing px
    // exactly works because the file holds the float's raw bytes.
    if (w != kAtlasWidth || h < 1 || h > kMaxAtlasHeight || (h & (h - 1)) != 0 || count > kMaxCachedGlyphs ||
        px != bakePx_ || !finiteAll({ascent, line}))
        return false;
    std::unordered_map<uint32_t, GlyphInfo> glyphs;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t cp = 0;
        GlyphInfo g;
        if (!take(b, at, cp) || !take(b, at, g.advance) || !take(b, at, g.offset) || !take(b, at, g.size) ||
            !take(b, at, g.uv))
            return false;
        if (!finiteAll({g.advance, g.offset.x, g.offset.y, g.size.x, g.size.y}) ||
            !(glm::all(glm::greaterThanEqual(g.uv, glm::vec4(0.0f))) &&
              glm::all(glm::lessThanEqual(g.uv, glm::vec4(1.0f)))))
            return false;
        glyphs[cp] = g;
    }
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    // The remainder must be just the pixels, 1024 * 512 = 524288 bytes for a height of 512, so a
    // cut or lengthened file fails here.
    if (b.size() - at != pixels) return false;
    glyphs_ = std::move(glyphs);
    pixels_.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
    width_ = w;
    height_ = h;
    ascent_ = ascent;
    lineHeight_ = line;
    return true;
}

void FontAtlas::writeCache(const std::filesystem::path& file, uint64_t key) const {
    std::vector<unsigned char> b;
    b.reserve(64 + glyphs_.size() * 48 + pixels_.size());
    b.insert(b.end(), kCacheMagic, kCacheMagic + 4);
    put(b, kCacheVersion);
    put(b, key);
    put(b, static_cast<int32_t>(width_));
    put(b, static_cast<int32_t>(height_));
    put(b, bakePx_);
    put(b, ascent_);
    put(b, lineHeight_);
    put(b, static_cast<uint32_t>(glyphs_.size()));
    for (const auto& [cp, g] : glyphs_) {
        put(b, cp);
        put(b, g.advance);
        put(b, g.offset);
        put(b, g.size);
        put(b, g.uv);
    }
    b.insert(b.end(), pixels_.begin(), pixels_.end());
    // Written beside and renamed over, so a reader never sees half a file.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path part = file.string() + ".part";
    {
        // The enclosing block closes the stream before the rename, so buffered bytes are written
        // out first.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        if (!out) {
            out.close();
            std::filesystem::remove(part, ec);
            return;
        }
    }
    std::filesystem::rename(part, file, ec);
    if (ec) std::filesystem::remove(part, ec);
}

// The reference points into the atlas, so a later build() can invalidate it.
const GlyphInfo& FontAtlas::glyph(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    return it != glyphs_.end() ? it->second : missing_;
}

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        uint32_t cp = c;
        if (c >= 0x80) {
            // The lead byte's high bits give the number of continuation bytes, each adding six
            // bits. E2 82 AC starts with 2, becomes 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364,
            // or U+20AC. A stray continuation byte matches no pattern.
            if ((c >> 5) == 0x6)
                extra = 1, cp = c & 0x1Fu;
            else if ((c >> 4) == 0xE)
                extra = 2, cp = c & 0x0Fu;
            else if ((c >> 3) == 0x1E)
                extra = 3, cp = c & 0x07u;
            else
                extra = SIZE_MAX;
        }
        // SIZE_MAX is tested first because i + extra would wrap round; a sequence cut off by the
        // end of the text also fails.
        bool ok = extra != SIZE_MAX && i + extra < s.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc >> 6) == 0x2;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if (!ok) {
            // Skips one byte only, so decoding picks up at the next lead byte; a cut E2 82 yields
            // two U+FFFD.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

namespace {

struct Item {
    uint32_t cp;
    size_t run;
    float px;
    float advance;
};

struct Line {
    size_t begin = 0, end = 0;  // items [begin, end)
    float width = 0;
    float px = 0;
};

}  // namespace

TextLayout LayoutText(const FontAtlas& font, const std::vector<TextRun>& runs, const TextLayoutOptions& o) {
    TextLayout out;
    // Written as !(px > 0) so that NaN is refused along with zero and negatives.
    if (!font.ready() || !(o.px > 0) || !std::isfinite(o.px)) return out;
    const float bake = font.bakePx();
    std::vector<Item> items;
    for (size_t r = 0; r < runs.size(); ++r) {
        float px = runs[r].size > 0 && std::isfinite(runs[r].size) ? runs[r].size * o.sizeScale : o.px;
        for (uint32_t cp : DecodeUtf8(runs[r].text)) {
            if (cp == '\r') continue;
            if (cp == '\t') cp = ' ';
            float adv = cp == '\n' ? 0.0f : font.glyph(cp).advance * px / bake;
            items.push_back(Item{cp, r, px, adv});
        }
    }
    // Lines: hard breaks at '\n', soft breaks at the last space that lets the line fit.
    std::vector<Line> lines;
    // Half a pixel of slack keeps text that just fills the rectangle from wrapping through
    // rounding; a width of zero or less turns wrapping off.
    const float limit = o.wrap && o.rect.z > 0 ? o.rect.z + 0.5f : std::numeric_limits<float>::infinity();
    Line cur;
    size_t lastSpace = SIZE_MAX;
    // Closes the current line at `end` and starts the following one at `next`. Trailing spaces are
    // dropped from the width, so they do not shift centred or right-aligned text, but still count
    // towards the line's px; an empty line takes the label's size.
    auto finish = [&](size_t end, size_t next) {
        cur.end = end;
        cur.width = 0;
        cur.px = 0;
        size_t trimmed = end;
        while (trimmed > cur.begin && items[trimmed - 1].cp == ' ') --trimmed;
        for (size_t k = cur.begin; k < trimmed; ++k) cur.width += items[k].advance;
        for (size_t k = cur.begin; k < end; ++k) cur.px = std::max(cur.px, items[k].px);
        if (cur.px == 0) cur.px = o.px;
        cur.end = trimmed;
        lines.push_back(cur);
        cur = Line{};
        cur.begin = next;
        lastSpace = SIZE_MAX;
    };
    float width = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.cp == '\n') {
            finish(i, i + 1);
            width = 0;
            continue;
        }
        if (it.cp == ' ') lastSpace = i;
        // Spaces may hang past the limit, and the first item of a line never breaks, so a glyph
        // wider than the limit does not leave an empty line before it.
        if (width + it.advance > limit && it.cp != ' ' && i > cur.begin) {
            if (lastSpace != SIZE_MAX && lastSpace >= cur.begin) {
                // The word begun after the space moves down and is measured again. With advances
                // of 10 and a limit of 50.5, "ab cdef" overflows at e, breaks at the space and
                // carries on with cd at 20.
                finish(lastSpace, lastSpace + 1);
                width = 0;
                for (size_t k = cur.begin; k < i; ++k) width += items[k].advance;
            } else {
                finish(i, i);
                width = 0;
            }
        }
        width += it.advance;
    }
    cur.end = items.size();
    // Runs even with no items, so empty text still counts as one line, as does what follows a
    // final new line.
    finish(items.size(), items.size());

    float total = 0;
    for (const Line& l : lines) total += font.lineHeight(l.px);
    // rect.w is the height. A block taller than the rectangle overhangs both ends when centred:
    // 120 in 100 starts 10 above the top.
    float y = o.rect.y;
    if (o.alignment.vertical == 0)
        y += (o.rect.w - total) * 0.5f;
    else if (o.alignment.vertical > 0)
        y += o.rect.w - total;
    for (const Line& l : lines) {
        float x = o.rect.x;
        if (o.alignment.horizontal == 0)
            x += (o.rect.z - l.width) * 0.5f;
        else if (o.alignment.horizontal > 0)
            x += o.rect.z - l.width;
        // Taken from the line's largest size, so runs of mixed sizes share one baseline.
        float baseline = y + font.ascent(l.px);
        for (size_t k = l.begin; k < l.end; ++k) {
            const Item& it = items[k];
            const GlyphInfo& g = font.glyph(it.cp);
            if (g.size.x > 0 && it.cp != ' ') {
                float s = it.px / bake;
                PlacedGlyph p;
                p.quad = glm::vec4(x + g.offset.x * s, baseline + g.offset.y * s, g.size.x * s, g.size.y * s);
                p.uv = g.uv;
                p.color = runs[it.run].color;
                p.bold = runs[it.run].bold;
                p.italic = runs[it.run].italic;
                out.glyphs.push_back(p);
            }
            x += it.advance;
        }
        out.size.x = std::max(out.size.x, l.width);
        y += font.lineHeight(l.px);
    }
    out.size.y = total;
    out.lines = static_cast<int>(lines.size());
    return out;
}

}  // namespace lh
