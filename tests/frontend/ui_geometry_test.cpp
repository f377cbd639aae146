// The UI pass as geometry, without a GPU: text layout, clipping for fills, icons, and what widgets draw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "frontend/canvas2d.h"
#include "frontend/font.h"
#include "frontend/icons.h"
#include "frontend/ui_draw.h"
#include "frontend_fixture.h"

namespace lh::test {
namespace {

// Built on the first call and shared by the later ones in the process, so a test must not depend
// on changing it. No cache folder is passed here, and the cache test below uses this atlas as its
// plain reference.
const FontAtlas& Font() {
    static FontAtlas font = [] {
        FontAtlas f;
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda must
        // return an atlas. After a failed build the atlas is still handed out, which is why the
        // first font test asserts ready().
        EXPECT_TRUE(f.build(FontAtlas::kDefaultFont, error)) << error;
        return f;
    }();
    return font;
}

// Area covered, counting each triangle by its mean opacity.
float Coverage(const std::vector<UiVertex>& v) {
    float area = 0;
    // Three vertices make one triangle. Writing i + 2 < size keeps an empty list at zero passes,
    // where size() - 2 would wrap around in unsigned arithmetic.
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        glm::vec2 a = v[i].pos, b = v[i + 1].pos, c = v[i + 2].pos;
        // Opacity is a byte per vertex, so the sum is divided by 3 * 255. A triangle with two
        // opaque corners and one clear one counts as 510 / 765, two thirds of its area.
        float alpha = (v[i].rgba[3] + v[i + 1].rgba[3] + v[i + 2].rgba[3]) / (3.0f * 255.0f);
        // Half the cross product of two edges; fabs makes the winding irrelevant. Triangles that
        // overlap are each counted, so a shape drawn twice over shows up as too much area.
        area += 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * alpha;
    }
    return area;
}

TEST(FontTest, TheAtlasHoldsLatinCyrillicAndAFallback) {
    const FontAtlas& f = Font();
    ASSERT_TRUE(f.ready());
    EXPECT_GT(f.glyphCount(), 250u);
    EXPECT_GT(f.glyph('A').size.x, 0.0f);
    EXPECT_GT(f.glyph(0x0416).size.x, 0.0f);  // Ж
    EXPECT_EQ(f.glyph(' ').size.x, 0.0f);
    // A space has an empty quad but must still move the pen, or words would run together.
    EXPECT_GT(f.glyph(' ').advance, 0.0f);
    // A character the atlas lacks draws as '?'.
    EXPECT_EQ(f.glyph(0x4E00).uv, f.glyph('?').uv);
    // The solid spot reads fully inside.
    glm::vec2 s = f.solidUv();
    // The uv runs from 0 to 1 and is scaled to a texel here. The row is cut to a whole number
    // before it is multiplied by the width: row 2.5 of a 100 wide atlas must give offset 200, not
    // 250, which would shift the column by half a row.
    EXPECT_EQ(f.pixels()[static_cast<size_t>(s.y * f.height()) * static_cast<size_t>(f.width()) +
                         static_cast<size_t>(s.x * f.width())],
              255);
    FontAtlas missing;
    std::string error;
    EXPECT_FALSE(missing.build("/no/such/font.ttf", error));
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos);
}

// Floats are compared exactly on purpose: a cached atlas has to return the same values, not close
// ones. The sampled characters cover Latin, a space without a quad, Cyrillic, the euro sign and
// one that falls back to '?'.
bool SameAtlas(const FontAtlas& a, const FontAtlas& b) {
    if (a.pixels() != b.pixels() || a.width() != b.width() || a.height() != b.height() ||
        a.glyphCount() != b.glyphCount() || a.ascent(1) != b.ascent(1) || a.lineHeight(1) != b.lineHeight(1))
        return false;
    for (uint32_t cp : {uint32_t{'A'}, uint32_t{'g'}, uint32_t{' '}, 0x0416u, 0x20ACu, 0x4E00u}) {
        const GlyphInfo &x = a.glyph(cp), &y = b.glyph(cp);
        if (x.advance != y.advance || x.offset != y.offset || x.size != y.size || x.uv != y.uv) return false;
    }
    return true;
}

// The atlas comes back from the cache exactly as baked; any damaged or foreign cache file is baked anew
// and replaced, and a cache that cannot be written costs nothing but the bake.
TEST(FontTest, TheCachedAtlasIsTheBakedOneAndDamageMeansABake) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("lanehold-font-cache-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would make the first build below a
    // cache hit and spoil the file counts.
    fs::remove_all(dir);
    std::string error;
    FontAtlas baked;
    ASSERT_TRUE(baked.build(FontAtlas::kDefaultFont, error, 40.0f, dir)) << error;
    EXPECT_FALSE(baked.fromCache());
    // The size is given as 40 here and left out in Font(), so this also pins the default size to
    // 40.
    ASSERT_TRUE(SameAtlas(baked, Font()));
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    // Must stop the test on failure, since files[0] is read next.
    ASSERT_EQ(files.size(), 1u) << "one file, no leftover part";
    const fs::path file = files[0];

    FontAtlas cached;
    ASSERT_TRUE(cached.build(FontAtlas::kDefaultFont, error, 40.0f, dir));
    EXPECT_TRUE(cached.fromCache());
    EXPECT_TRUE(SameAtlas(cached, baked));

    // Another size is another file.
    FontAtlas small;
    ASSERT_TRUE(small.build(FontAtlas::kDefaultFont, error, 20.0f, dir));
    EXPECT_FALSE(small.fromCache());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);

    // Reads the file afresh on each call, so the same lambda gives the good bytes now and the
    // rewritten ones after each damage.
    auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string good = read();
    struct Damage {
        const char* name;
        std::function<void(std::string&)> apply;
    };
    // Each entry spoils one thing in an otherwise good file, at fixed byte offsets. A change to
    // the cache layout has to move these offsets too, or a case will damage something other than
    // its name says.
    const Damage damages[] = {
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"a byte too many", [](std::string& b) { b.push_back('x'); }},
        {"other magic", [](std::string& b) { b[0] = 'X'; }},
        {"other key", [](std::string& b) { b[8] ^= 1; }},
        {"huge glyph count",
         [](std::string& b) {
             // Four equal bytes read the same in either byte order: 0x7f7f7f7f, over two thousand
             // million glyphs, far more than the file has bytes for.
             b[36] = '\x7f';
             b[37] = '\x7f';
             b[38] = '\x7f';
             b[39] = '\x7f';
         }},
        {"height not a power of two",
         [](std::string& b) {
             // The four bytes read as 3 in little-endian order.
             b[20] = 3;
             b[21] = 0;
             b[22] = 0;
             b[23] = 0;
         }},
        {"a uv outside the atlas",
         [](std::string& b) {
             // Uvs run from 0 to 1, so 7 is well outside. It is copied in with memcpy because the
             // bytes of a string are not a float object that could be assigned to.
             const float big = 7.0f;
             std::memcpy(&b[40 + 24], &big, 4);
         }},
    };
    for (const Damage& d : damages) {
        // Starts from the good bytes each time, so damages do not add up.
        std::string bytes = good;
        d.apply(bytes);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // build opens the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        FontAtlas again;
        ASSERT_TRUE(again.build(FontAtlas::kDefaultFont, error, 40.0f, dir)) << d.name;
        EXPECT_FALSE(again.fromCache()) << d.name;
        EXPECT_TRUE(SameAtlas(again, baked)) << d.name;
        // Comparing whole files also requires the bake to be repeatable: the same font and size
        // must give the same bytes each time.
        EXPECT_EQ(read(), good) << d.name << ": the damaged file is replaced";
    }

    // A cache folder that cannot be made (a file stands in its way) is no error.
    const fs::path blocked = dir / "blocked";
    // A plain file in place of a parent folder blocks creation even for root, which permission
    // bits would not.
    std::ofstream(blocked) << "x";
    FontAtlas uncached;
    ASSERT_TRUE(uncached.build(FontAtlas::kDefaultFont, error, 40.0f, blocked / "cache"));
    EXPECT_FALSE(uncached.fromCache());
    EXPECT_TRUE(SameAtlas(uncached, baked));
    fs::remove_all(dir);
}

TEST(FontTest, Utf8DecodesAndRefusesBrokenBytes) {
    // Sequences of one, two and three bytes. C3 A9 gives 3 * 64 + 0x29 = 0xE9.
    EXPECT_EQ(DecodeUtf8("A\xC3\xA9\xE2\x82\xAC"), (std::vector<uint32_t>{'A', 0xE9, 0x20AC}));
    EXPECT_EQ(DecodeUtf8("\xF0\x9F\x99\x82"), (std::vector<uint32_t>{0x1F642}));
    EXPECT_EQ(DecodeUtf8("\xC3"), (std::vector<uint32_t>{0xFFFD}));              // cut short
    EXPECT_EQ(DecodeUtf8("\xFFx"), (std::vector<uint32_t>{0xFFFD, 'x'}));        // not a lead byte
    // The broken sequence yields a single U+FFFD, and the byte that broke it is decoded again on
    // its own, so '(' is not lost.
    EXPECT_EQ(DecodeUtf8("\xE2(x"), (std::vector<uint32_t>{0xFFFD, '(', 'x'}));  // not a continuation
}

TEST(TextLayoutTest, LinesWrapAtSpacesAndAlign) {
    TextLayoutOptions o;
    o.px = 20;
    // The rectangle is x, y, width, height: the text area runs from x 10 to 130.
    o.rect = glm::vec4(10, 20, 120, 200);
    o.alignment = TextAlignment{-1, -1};
    TextLayout one = LayoutText(Font(), ParseRichText("Hi"), o);
    EXPECT_EQ(one.lines, 1);
    EXPECT_EQ(one.glyphs.size(), 2u);
    EXPECT_GE(one.glyphs[0].quad.x, 8.0f);
    EXPECT_LT(one.glyphs[0].quad.x, 14.0f);
    TextLayout wrapped = LayoutText(Font(), ParseRichText("the quick brown fox jumps over"), o);
    EXPECT_GE(wrapped.lines, 2);
    EXPECT_LE(wrapped.size.x, 120.5f);
    for (const PlacedGlyph& g : wrapped.glyphs) EXPECT_LE(g.quad.x, 10.0f + 120.0f);
    // The empty line between the two newlines counts: a, b, nothing, c.
    EXPECT_EQ(LayoutText(Font(), ParseRichText("a\nb\n\nc"), o).lines, 4);
    // A word longer than the width breaks inside the word rather than overflowing forever.
    o.rect.z = 30;
    EXPECT_GE(LayoutText(Font(), ParseRichText("abcdefghij"), o).lines, 2);
    // Centre and right alignment move the same line across the rectangle.
    o.rect = glm::vec4(0, 0, 300, 100);
    // Returns the whole quad of the first glyph, not just its x. It also changes the alignment in
    // o, which the lambda holds by reference. -1, 0 and 1 stand for left, centre, right and for
    // top, middle, bottom.
    auto firstX = [&](int h, int v) {
        o.alignment = TextAlignment{h, v};
        return LayoutText(Font(), ParseRichText("Gold"), o).glyphs[0].quad;
    };
    glm::vec4 left = firstX(-1, -1), centre = firstX(0, 0), right = firstX(1, 1);
    EXPECT_LT(left.x, centre.x);
    EXPECT_LT(centre.x, right.x);
    EXPECT_LT(left.y, centre.y);
    EXPECT_LT(centre.y, right.y);
    EXPECT_NEAR(right.x - centre.x, centre.x - left.x, 2.0f);
}

TEST(TextLayoutTest, RichTextRunsKeepTheirColoursAndSizes) {
    TextLayoutOptions o;
    o.px = 20;
    o.sizeScale = 0.5f;
    o.rect = glm::vec4(0, 0, 500, 100);
    TextLayout t = LayoutText(
        Font(), ParseRichText("1<color=#8FFF00>+5</color><color=#ff0>0</color><size=80>X</size>"), o);
    // The glyphs are 1, +, 5, 0 and X; tags produce none. The indices below rely on this count.
    ASSERT_EQ(t.glyphs.size(), 5u);
    EXPECT_EQ(t.glyphs[0].color, glm::vec4(1.0f));
    EXPECT_NEAR(t.glyphs[1].color.r, 0x8F / 255.0f, 1e-3f);
    EXPECT_NEAR(t.glyphs[1].color.g, 1.0f, 1e-3f);
    // The short form doubles each digit, so ff0 is ffff00, pure yellow.
    EXPECT_EQ(t.glyphs[3].color, glm::vec4(1, 1, 0, 1));
    // <size=80> is in reference pixels: 40 on this screen, twice the label's 20.
    EXPECT_NEAR(t.glyphs[4].quad.w / t.glyphs[0].quad.w,
                2.0f * Font().glyph('X').size.y / Font().glyph('1').size.y, 0.05f);
}

TEST(CanvasTest, ShapesCoverTheirAreaAndFillsClipThem) {
    std::vector<UiVertex> v;
    Canvas2D c(v, Font().solidUv());
    c.fillRect(glm::vec4(0, 0, 100, 50), glm::vec4(1));
    // The tolerance is about half a pixel along the 300 pixel outline, room for softened edges.
    EXPECT_NEAR(Coverage(v), 5000.0f, 160.0f);
    v.clear();
    c.fillCircle(glm::vec2(50, 50), 40, glm::vec4(1));
    EXPECT_NEAR(Coverage(v), 3.14159f * 1600.0f, 80.0f);
    v.clear();
    c.fillRoundRect(glm::vec4(0, 0, 100, 100), 20, glm::vec4(1));
    // Each corner loses its 20 by 20 square less a quarter circle. Together that is (4 - pi) *
    // 400, about 343, leaving about 9657.
    EXPECT_NEAR(Coverage(v), 10000.0f - (4.0f - 3.14159f) * 400.0f, 120.0f);

    // Clipped to a horizontal fill of 30 %, and to radial fills of a quarter and of three quarters.
    const glm::vec4 r(0, 0, 100, 100);
    struct Case {
        // A list, because a sweep of three quarters is not convex and cannot be one region. The
        // regions must not overlap, or Coverage would count the shared part twice.
        std::vector<ConvexRegion> clip;
        float expected;
    };
    // Sweep and area have the same share here because multiples of an eighth cut a square evenly:
    // an eighth is the triangle 50 * 50 / 2 = 1250. Other fractions would need their own expected
    // area.
    const Case cases[] = {
        {{RectRegion(glm::vec4(0, 0, 30, 100))}, 3000.0f},
        {RadialRegions(r, 0.25f), 2500.0f},
        {RadialRegions(r, 0.75f), 7500.0f},
        {RadialRegions(r, 0.125f), 1250.0f},
        {RadialRegions(r, 0.0f), 0.0f},
    };
    for (const Case& k : cases) {
        v.clear();
        c.setClip(k.clip);
        c.fillRect(r, glm::vec4(1));
        // A fill of zero gives no regions at all. That case checks the empty list itself and
        // leaves open what a canvas draws under an empty clip.
        if (k.clip.empty())
            EXPECT_TRUE(RadialRegions(r, 0.0f).empty());
        else
            EXPECT_NEAR(Coverage(v), k.expected, 120.0f);
    }
    // The last case left an empty clip set. Without this, the check for nonsense shapes at the end
    // could pass because of the clip rather than the shapes.
    c.clearClip();
    // The radial sweep starts at 12 o'clock and runs clockwise: a quarter is the top-right square.
    for (const ConvexRegion& region : RadialRegions(r, 0.25f))
        for (glm::vec2 p : region) {
            EXPECT_GE(p.x, 50.0f - 1e-3f);
            EXPECT_LE(p.y, 50.0f + 1e-3f);
        }
    // Nothing comes of nonsense.
    v.clear();
    c.fillCircle(glm::vec2(0, 0), -4, glm::vec4(1));
    c.fillRoundRect(glm::vec4(0, 0, -5, 10), 3, glm::vec4(1));
    const glm::vec2 bad[3] = {{0, 0}, {NAN, 1}, {1, 1}};
    c.fillConvex(bad, glm::vec4(1));
    // The list is not cleared between the three calls, so a vertex from any of them would fail
    // this.
    EXPECT_TRUE(v.empty());
}

TEST(IconTest, SpriteNamesPickIcons) {
    struct Case {
        const char* sprite;
        Icon icon;
    };
    // Case and underscores do not matter, and the word may sit inside a longer name: icon_coin and
    // CoinIcon both give the coin. Names without a known word, and the empty name, give None.
    const Case cases[] = {
        {"pause", Icon::Pause},      {"Pause", Icon::Pause},
        {"sound_on", Icon::SoundOn}, {"SoundOff", Icon::SoundOff},
        {"mute", Icon::SoundOff},    {"icon_coin", Icon::Coin},
        {"CoinIcon", Icon::Coin},    {"gem", Icon::Gem},
        {"sword", Icon::Sword},      {"shield", Icon::Shield},
        {"tower", Icon::Tower},      {"spell0", Icon::Heal},
        {"spell4", Icon::Fire},      {"button_pause", Icon::Pause},
        {"panel", Icon::None},       {"", Icon::None},
        {"bg_rounded", Icon::None},
    };
    for (const Case& k : cases) EXPECT_EQ(IconForSprite(k.sprite), k.icon) << k.sprite;
}

TEST(IconTest, EveryIconDrawsInsideItsBox) {
    for (auto [icon, name] : AllIcons()) {
        std::vector<UiVertex> v;
        Canvas2D c(v, Font().solidUv());
        DrawIcon(c, icon, glm::vec4(100, 200, 64, 64), glm::vec4(1));
        // At least 8 % of the box, about 328 square pixels, so an icon that draws next to nothing
        // fails.
        EXPECT_GT(Coverage(v), 64.0f * 64.0f * 0.08f) << name;
        for (const UiVertex& p : v) {
            EXPECT_GE(p.pos.x, 100.0f - 2.0f) << name;
            EXPECT_LE(p.pos.x, 164.0f + 2.0f) << name;
            EXPECT_GE(p.pos.y, 200.0f - 2.0f) << name;
            EXPECT_LE(p.pos.y, 264.0f + 2.0f) << name;
        }
        // The name listed for an icon must lead back to it, so a new icon also needs a name that
        // IconForSprite recognises.
        EXPECT_EQ(IconForSprite(name), icon) << name;
    }
}

// Widgets on the default 1080x2340 screen, without any window.
class UiDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterClassesForTests();
        input.attach(world);
        ui.attach(world);
        screen.attach(world);
        canvas = &world.createObject("Canvas");
        auto* rt = canvas->AddComponent<RectTransform>();
        // Anchors at 0 and 1 with no size difference stretch the canvas over the whole screen.
        rt->anchorMin = glm::vec3(0);
        rt->anchorMax = glm::vec3(1, 1, 0);
        rt->sizeDelta = glm::vec3(0);
    }

    // Both anchors sit on one point, so sizeDelta is the full size, and with a zero pivot pos is
    // the offset of the widget's corner from the canvas's. {100, 100} with {200, 100} spans x from
    // 100 to 300.
    GameObject& widget(const char* name, glm::vec2 pos, glm::vec2 size) {
        GameObject& o = world.createObject(name, canvas);
        auto* rt = o.AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = glm::vec3(0);
        rt->pivot = glm::vec3(0);
        rt->anchoredPosition = glm::vec3(pos, 0);
        rt->sizeDelta = glm::vec3(size, 0);
        return o;
    }

    std::vector<UiVertex> draw(UiDrawStats* stats = nullptr) {
        // Wakes components added since the last call, so a test can add a widget and draw it
        // without stepping the world.
        world.awakePending();
        std::vector<UiVertex> v;
        UiDrawStats s = BuildUiGeometry(world, Font(), UiDrawOptions{}, v);
        if (stats) *stats = s;
        return v;
    }

    World world;
    Input input;
    Ui ui;
    Screen screen;
    GameObject* canvas = nullptr;
};

TEST_F(UiDrawTest, FillsAndBarsDrawTheirShare) {
    GameObject& img = widget("Cooldown", {100, 100}, {200, 100});
    auto* image = img.AddComponent<Image>();
    image->sprite = "rect";
    image->fillMethod = "horizontal";
    image->SetFillAmount(0.25f);
    // A quarter of 200 by 100.
    EXPECT_NEAR(Coverage(draw()), 5000.0f, 200.0f);
    image->SetFillAmount(0.0f);
    EXPECT_TRUE(draw().empty());
    image->fillMethod = "vertical";
    image->SetFillAmount(0.5f);
    std::vector<UiVertex> v = draw();
    for (const UiVertex& p : v) EXPECT_GE(p.pos.y, 150.0f - 1.0f);  // a vertical fill rises from the bottom
    // Hiding the image also keeps it out of the bar's coverage below.
    img.SetActive(false);
    EXPECT_TRUE(draw().empty());

    GameObject& bar = widget("Bar", {0, 0}, {400, 40});
    auto* pb = bar.AddComponent<ProgressBar>();
    // A clear background has zero opacity and adds nothing to Coverage, which leaves the fill:
    // half of 400 by 40 is 8000.
    pb->backgroundColor = glm::vec4(0);
    pb->SetValue(0.5f);
    EXPECT_NEAR(Coverage(draw()), 8000.0f, 400.0f);
}

TEST_F(UiDrawTest, LabelsAndButtonsAreCounted) {
    GameObject& b = widget("Buy", {100, 600}, {300, 120});
    b.AddComponent<Button>();
    GameObject& label = world.createObject("Label", &b);
    auto* rt = label.AddComponent<RectTransform>();
    rt->anchorMin = glm::vec3(0);
    rt->anchorMax = glm::vec3(1, 1, 0);
    rt->sizeDelta = glm::vec3(0);
    label.AddComponent<Text>()->text = "Buy 100";
    GameObject& empty = widget("Empty", {0, 0}, {100, 100});
    empty.AddComponent<Text>();
    UiDrawStats stats;
    std::vector<UiVertex> v = draw(&stats);
    // The button and its label. The text component without text counts neither as a widget nor as
    // a label.
    EXPECT_EQ(stats.widgets, 2);
    EXPECT_EQ(stats.labels, 1);
    EXPECT_EQ(stats.glyphs, 6);  // the space draws nothing
    EXPECT_FALSE(v.empty());
}

}  // namespace
}  // namespace lh::test
