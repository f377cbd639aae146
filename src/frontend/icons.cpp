/*
 * Turns sprite names into icons and paints icons from plain shapes given in a unit square.
 * IconForSprite looks a name up in the table that names() builds on first use, first as a whole
 * and then word by word. DrawIcon wraps the canvas, box and tint in a Pen and hands it to draw(),
 * whose switch issues the shapes through the Pen, which scales and tints them. Later shapes cover
 * earlier ones, so the order of calls inside a case matters. A new icon needs a case in draw(),
 * its names in names() and an entry in AllIcons().
 */
#include "frontend/icons.h"

#include <cctype>
#include <cmath>
#include <initializer_list>
#include <map>

namespace lh {

namespace {

constexpr float kPi = 3.14159265358979f;

// Shape colours are multiplied by the tint, alpha included, so a white shape comes out in exactly
// the tint colour and a tint alpha of 0.5 halves the alpha of the whole icon.
const glm::vec4 kWhite{1.0f};
const glm::vec4 kGold{1.0f, 0.78f, 0.15f, 1.0f};
const glm::vec4 kRed{0.95f, 0.27f, 0.3f, 1.0f};
const glm::vec4 kDark{0.22f, 0.2f, 0.24f, 1.0f};

// Draws in the icon's unit square: (0, 0) top-left, (1, 1) bottom-right.
struct Pen {
    Canvas2D& c;
    glm::vec4 box;
    glm::vec4 tint;

    // Maps a unit point into the box: with a box of (100, 50, 40, 40), p(0.5, 0.25) gives (120,
    // 60).
    glm::vec2 p(float x, float y) const { return glm::vec2(box.x + x * box.z, box.y + y * box.w); }
    // Lengths scale by the box's width alone, so 0.1 becomes 4 in a box 40 wide. Points also
    // follow the height, so radii, line widths and rect heights fit them only when the box is
    // square.
    float s(float v) const { return v * box.z; }
    glm::vec4 col(const glm::vec4& k) const { return k * tint; }

    // The points must go round a convex outline in order, since fillConvex gets them as they
    // stand. Concave figures such as the star, the heart and the bolt are put together from
    // several convex pieces.
    void poly(std::initializer_list<glm::vec2> unit, const glm::vec4& k) const {
        std::vector<glm::vec2> pts;
        for (glm::vec2 q : unit) pts.push_back(p(q.x, q.y));
        c.fillConvex(pts, col(k));
    }
    void rect(float x, float y, float w, float h, const glm::vec4& k, float r = 0.0f) const {
        c.fillRoundRect(glm::vec4(p(x, y), s(w), s(h)), s(r), col(k));
    }
    void circle(float x, float y, float r, const glm::vec4& k) const { c.fillCircle(p(x, y), s(r), col(k)); }
    void line(float x0, float y0, float x1, float y1, float w, const glm::vec4& k) const {
        c.strokeLine(p(x0, y0), p(x1, y1), s(w), col(k));
    }
    void arc(float x, float y, float r, float a0, float a1, float w, const glm::vec4& k) const {
        c.strokeArc(p(x, y), s(r), a0, a1, s(w), col(k));
    }
    // A rectangle of size w x h centred at (x, y), turned by `angle` radians.
    void turned(float x, float y, float w, float h, float angle, const glm::vec4& k) const {
        // `u` runs along the width and `v` is `u` turned a quarter, so angle 0 gives (1, 0) and
        // (0, 1), an upright rectangle. Since y grows downwards, a positive angle turns it
        // clockwise on screen.
        glm::vec2 u(std::cos(angle), std::sin(angle)), v(-u.y, u.x);
        glm::vec2 o(x, y);
        glm::vec2 a = o - u * (w * 0.5f) - v * (h * 0.5f), b = o + u * (w * 0.5f) - v * (h * 0.5f);
        glm::vec2 d = o + u * (w * 0.5f) + v * (h * 0.5f), e = o - u * (w * 0.5f) + v * (h * 0.5f);
        // The corners go round the edge in this order; exchanging `d` and `e` would make the
        // outline cross itself.
        poly({a, b, d, e}, k);
    }
};

// The part SoundOn and SoundOff share. It ends at x = 0.5, which leaves the right half free for
// the waves or the red cross.
void speaker(const Pen& g) {
    g.rect(0.12f, 0.38f, 0.18f, 0.24f, kWhite, 0.03f);
    g.poly({{0.28f, 0.38f}, {0.5f, 0.18f}, {0.5f, 0.82f}, {0.28f, 0.62f}}, kWhite);
}

// Builds the star from a pentagon and five triangular tips, because its whole outline is not
// convex.
void star(const Pen& g, float cx, float cy, float outer, float inner, const glm::vec4& k) {
    glm::vec2 o[5], in[5];
    for (int i = 0; i < 5; ++i) {
        // Tip 0 is at -90 degrees, straight up because y grows downwards, and the tips are 72
        // degrees apart; each inner corner sits 36 degrees after its tip.
        float a = -0.5f * kPi + 2.0f * kPi * static_cast<float>(i) / 5.0f;
        float b = a + kPi / 5.0f;
        o[i] = glm::vec2(cx + std::cos(a) * outer, cy + std::sin(a) * outer);
        in[i] = glm::vec2(cx + std::cos(b) * inner, cy + std::sin(b) * inner);
    }
    g.poly({in[0], in[1], in[2], in[3], in[4]}, k);
    // Each tip stands between the inner corners before and after it. (i + 4) % 5 is i - 1 with
    // wrap-around, so tip 0 uses corners 4 and 0.
    for (int i = 0; i < 5; ++i) g.poly({in[(i + 4) % 5], o[i], in[i]}, k);
}

// Each case issues its shapes from back to front and returns. There is no default, so a compiler
// that checks enum switches can report an Icon left out; a value outside the enum draws nothing.
void draw(const Pen& g, Icon icon) {
    switch (icon) {
        case Icon::None:
            return;
        case Icon::Pause:
            g.rect(0.22f, 0.18f, 0.18f, 0.64f, kWhite, 0.05f);
            g.rect(0.60f, 0.18f, 0.18f, 0.64f, kWhite, 0.05f);
            return;
        case Icon::Play:
            g.poly({{0.3f, 0.16f}, {0.84f, 0.5f}, {0.3f, 0.84f}}, kWhite);
            return;
        case Icon::SoundOn:
            speaker(g);
            g.arc(0.5f, 0.5f, 0.16f, -0.85f, 0.85f, 0.07f, kWhite);
            g.arc(0.5f, 0.5f, 0.30f, -0.85f, 0.85f, 0.07f, kWhite);
            return;
        case Icon::SoundOff:
            speaker(g);
            g.line(0.62f, 0.36f, 0.88f, 0.64f, 0.08f, kRed);
            g.line(0.88f, 0.36f, 0.62f, 0.64f, 0.08f, kRed);
            return;
        case Icon::Coin:
            // The darker disc stays visible as a rim 0.07 wide around the gold one.
            g.circle(0.5f, 0.5f, 0.42f, glm::vec4(0.85f, 0.58f, 0.1f, 1));
            g.circle(0.5f, 0.5f, 0.35f, kGold);
            g.rect(0.44f, 0.3f, 0.12f, 0.4f, glm::vec4(0.85f, 0.58f, 0.1f, 1), 0.04f);
            return;
        case Icon::Gem:
            g.poly({{0.33f, 0.2f}, {0.67f, 0.2f}, {0.82f, 0.38f}, {0.5f, 0.86f}, {0.18f, 0.38f}},
                   glm::vec4(0.25f, 0.75f, 1.0f, 1));
            g.poly({{0.33f, 0.2f}, {0.67f, 0.2f}, {0.82f, 0.38f}, {0.18f, 0.38f}},
                   glm::vec4(0.65f, 0.95f, 1.0f, 1));
            g.poly({{0.36f, 0.38f}, {0.64f, 0.38f}, {0.5f, 0.84f}}, glm::vec4(0.15f, 0.55f, 0.9f, 1));
            return;
        case Icon::Sword:
            g.line(0.30f, 0.70f, 0.80f, 0.20f, 0.12f, glm::vec4(0.86f, 0.89f, 0.93f, 1));
            g.poly({{0.74f, 0.18f}, {0.88f, 0.12f}, {0.82f, 0.26f}}, glm::vec4(0.86f, 0.89f, 0.93f, 1));
            // The guard is at a right angle to the blade, (0.22, 0.22) against (0.5, -0.5), and
            // its middle is (0.31, 0.69), where the grip starts.
            g.line(0.20f, 0.58f, 0.42f, 0.80f, 0.08f, kGold);
            g.line(0.31f, 0.69f, 0.16f, 0.84f, 0.08f, glm::vec4(0.55f, 0.35f, 0.2f, 1));
            g.circle(0.14f, 0.86f, 0.05f, kGold);
            return;
        case Icon::Shield:
            g.poly({{0.5f, 0.1f}, {0.82f, 0.2f}, {0.78f, 0.52f}, {0.5f, 0.9f}, {0.22f, 0.52f}, {0.18f, 0.2f}},
                   glm::vec4(0.25f, 0.45f, 0.85f, 1));
            g.poly(
                {{0.5f, 0.2f}, {0.72f, 0.27f}, {0.69f, 0.5f}, {0.5f, 0.78f}, {0.31f, 0.5f}, {0.28f, 0.27f}},
                glm::vec4(0.45f, 0.65f, 1.0f, 1));
            g.line(0.5f, 0.24f, 0.5f, 0.74f, 0.07f, kWhite);
            g.line(0.32f, 0.42f, 0.68f, 0.42f, 0.07f, kWhite);
            return;
        case Icon::Tower: {
            glm::vec4 stone(0.78f, 0.75f, 0.7f, 1);
            g.rect(0.28f, 0.36f, 0.44f, 0.54f, stone);
            g.rect(0.2f, 0.27f, 0.6f, 0.12f, stone);
            // Three battlements 0.12 wide with gaps of 0.12. The last ends at 0.8, flush with the
            // ledge below, and their feet at 0.13 + 0.14 = 0.27 meet its top.
            for (float x : {0.2f, 0.44f, 0.68f}) g.rect(x, 0.13f, 0.12f, 0.14f, stone);
            g.rect(0.42f, 0.62f, 0.16f, 0.28f, glm::vec4(0.35f, 0.25f, 0.2f, 1), 0.06f);
            return;
        }
        case Icon::Heal:
            g.circle(0.34f, 0.38f, 0.19f, kRed);
            g.circle(0.66f, 0.38f, 0.19f, kRed);
            g.poly({{0.16f, 0.45f}, {0.84f, 0.45f}, {0.5f, 0.86f}}, kRed);
            g.line(0.5f, 0.32f, 0.5f, 0.62f, 0.09f, kWhite);
            g.line(0.35f, 0.47f, 0.65f, 0.47f, 0.09f, kWhite);
            return;
        case Icon::Turret:
            g.poly({{0.18f, 0.86f}, {0.3f, 0.62f}, {0.7f, 0.62f}, {0.82f, 0.86f}},
                   glm::vec4(0.45f, 0.48f, 0.52f, 1));
            g.line(0.5f, 0.56f, 0.84f, 0.22f, 0.11f, glm::vec4(0.35f, 0.38f, 0.42f, 1));
            g.circle(0.5f, 0.58f, 0.18f, glm::vec4(0.62f, 0.66f, 0.7f, 1));
            return;
        case Icon::Bomb:
            g.line(0.6f, 0.38f, 0.7f, 0.28f, 0.14f, glm::vec4(0.5f, 0.5f, 0.55f, 1));
            g.arc(0.8f, 0.3f, 0.1f, kPi, 1.6f * kPi, 0.04f, glm::vec4(0.8f, 0.7f, 0.5f, 1));
            // Drawn after the neck to cover its inner end, which lies about 0.27 from this centre
            // and so within the radius of 0.3.
            g.circle(0.45f, 0.6f, 0.3f, glm::vec4(0.2f, 0.2f, 0.26f, 1));
            g.circle(0.36f, 0.52f, 0.07f, glm::vec4(0.55f, 0.55f, 0.6f, 1));
            star(g, 0.86f, 0.18f, 0.09f, 0.04f, glm::vec4(1.0f, 0.6f, 0.1f, 1));
            return;
        case Icon::Slow: {
            glm::vec4 ice(0.6f, 0.9f, 1.0f, 1);
            // Six arms 60 degrees apart and 0.4 long, each with two twigs that leave it 0.27 out
            // from the centre. The twigs lean 0.6 * 1.4 = 0.84 radians, about 48 degrees, to
            // either side of the arm.
            for (int i = 0; i < 6; ++i) {
                float a = static_cast<float>(i) * kPi / 3.0f;
                glm::vec2 d(std::cos(a), std::sin(a));
                g.line(0.5f, 0.5f, 0.5f + d.x * 0.4f, 0.5f + d.y * 0.4f, 0.07f, ice);
                glm::vec2 m(0.5f + d.x * 0.27f, 0.5f + d.y * 0.27f);
                for (float t : {-0.6f, 0.6f}) {
                    glm::vec2 e(std::cos(a + t * 1.4f), std::sin(a + t * 1.4f));
                    g.line(m.x, m.y, m.x + e.x * 0.12f, m.y + e.y * 0.12f, 0.05f, ice);
                }
            }
            return;
        }
        case Icon::Fire:
            g.circle(0.5f, 0.62f, 0.27f, glm::vec4(1.0f, 0.45f, 0.1f, 1));
            g.poly({{0.25f, 0.58f}, {0.52f, 0.08f}, {0.75f, 0.58f}}, glm::vec4(1.0f, 0.45f, 0.1f, 1));
            g.circle(0.5f, 0.7f, 0.14f, glm::vec4(1.0f, 0.85f, 0.25f, 1));
            g.poly({{0.37f, 0.68f}, {0.5f, 0.4f}, {0.63f, 0.68f}}, glm::vec4(1.0f, 0.85f, 0.25f, 1));
            return;
        case Icon::Mortar:
            g.line(0.36f, 0.66f, 0.66f, 0.26f, 0.22f, glm::vec4(0.3f, 0.32f, 0.36f, 1));
            g.rect(0.18f, 0.66f, 0.64f, 0.18f, glm::vec4(0.55f, 0.4f, 0.25f, 1), 0.04f);
            return;
        case Icon::Lightning: {
            glm::vec4 y(1.0f, 0.85f, 0.2f, 1);
            // The bolt is not convex, so it is two overlapping triangles. The second is the first
            // turned half round (0.5, 0.5): (0.62, 0.06) becomes (0.38, 0.94).
            g.poly({{0.62f, 0.06f}, {0.26f, 0.56f}, {0.58f, 0.5f}}, y);
            g.poly({{0.42f, 0.5f}, {0.74f, 0.44f}, {0.38f, 0.94f}}, y);
            return;
        }
        case Icon::Star:
            // The centre lies a little low because the tips reach 0.44 up but only about 0.36
            // down; the star then spans y from 0.09 to about 0.89.
            star(g, 0.5f, 0.53f, 0.44f, 0.19f, kGold);
            return;
        case Icon::Lock:
            g.arc(0.5f, 0.42f, 0.18f, kPi, 2.0f * kPi, 0.08f, glm::vec4(0.75f, 0.75f, 0.8f, 1));
            g.rect(0.24f, 0.42f, 0.52f, 0.44f, glm::vec4(0.95f, 0.75f, 0.25f, 1), 0.06f);
            g.circle(0.5f, 0.6f, 0.06f, kDark);
            g.rect(0.47f, 0.6f, 0.06f, 0.14f, kDark);
            return;
        case Icon::Close:
            g.line(0.24f, 0.24f, 0.76f, 0.76f, 0.13f, kWhite);
            g.line(0.76f, 0.24f, 0.24f, 0.76f, 0.13f, kWhite);
            return;
        case Icon::Back:
            g.poly({{0.16f, 0.5f}, {0.5f, 0.2f}, {0.5f, 0.8f}}, kWhite);
            // The shaft starts at 0.46, inside the arrowhead that ends at 0.5, so no seam shows
            // between them.
            g.rect(0.46f, 0.41f, 0.38f, 0.18f, kWhite);
            return;
        case Icon::Settings:
            // Eight teeth 45 degrees apart, each turned to point outwards. They span 0.25 to 0.41
            // from the centre and so reach into the ring, which is stroked rather than filled to
            // leave the hub open.
            for (int i = 0; i < 8; ++i) {
                float a = static_cast<float>(i) * kPi / 4.0f;
                g.turned(0.5f + std::cos(a) * 0.33f, 0.5f + std::sin(a) * 0.33f, 0.16f, 0.14f, a, kWhite);
            }
            g.arc(0.5f, 0.5f, 0.22f, 0.0f, 2.0f * kPi, 0.16f, kWhite);
            return;
        case Icon::Plus:
            g.line(0.5f, 0.18f, 0.5f, 0.82f, 0.16f, kWhite);
            g.line(0.18f, 0.5f, 0.82f, 0.5f, 0.16f, kWhite);
            return;
        case Icon::Check:
            g.line(0.18f, 0.52f, 0.42f, 0.76f, 0.13f, kWhite);
            g.line(0.38f, 0.76f, 0.84f, 0.26f, 0.13f, kWhite);
            return;
        case Icon::Ad:
            g.rect(0.1f, 0.22f, 0.8f, 0.56f, glm::vec4(0.95f, 0.35f, 0.35f, 1), 0.12f);
            g.poly({{0.42f, 0.35f}, {0.66f, 0.5f}, {0.42f, 0.65f}}, kWhite);
            return;
        case Icon::Upgrade:
            g.poly({{0.5f, 0.12f}, {0.84f, 0.48f}, {0.16f, 0.48f}}, kWhite);
            g.rect(0.37f, 0.46f, 0.26f, 0.4f, kWhite);
            return;
        case Icon::Clock:
            g.arc(0.5f, 0.5f, 0.36f, 0.0f, 2.0f * kPi, 0.09f, kWhite);
            g.line(0.5f, 0.53f, 0.5f, 0.26f, 0.08f, kWhite);
            g.line(0.48f, 0.52f, 0.68f, 0.6f, 0.08f, kWhite);
            return;
        case Icon::Gift:
            g.rect(0.2f, 0.44f, 0.6f, 0.42f, kRed);
            g.rect(0.15f, 0.32f, 0.7f, 0.14f, glm::vec4(0.8f, 0.18f, 0.22f, 1));
            // The ribbon runs from the lid's top at 0.32 to the box's bottom at 0.86, so it has to
            // come after both.
            g.rect(0.45f, 0.32f, 0.1f, 0.54f, kGold);
            g.poly({{0.5f, 0.32f}, {0.3f, 0.16f}, {0.28f, 0.3f}}, kGold);
            g.poly({{0.5f, 0.32f}, {0.72f, 0.3f}, {0.7f, 0.16f}}, kGold);
            return;
        case Icon::Home:
            g.poly({{0.5f, 0.12f}, {0.88f, 0.48f}, {0.12f, 0.48f}}, kWhite);
            g.rect(0.24f, 0.46f, 0.52f, 0.4f, kWhite);
            g.rect(0.43f, 0.62f, 0.14f, 0.24f, kDark * glm::vec4(1, 1, 1, 0.6f));
            return;
        case Icon::Restart:
            // Sweeps a full turn less 0.8 radians: -0.5 pi and 1.5 pi are the same direction, and
            // the 0.6 and 0.2 taken off leave a gap for the arrowhead.
            g.arc(0.5f, 0.52f, 0.3f, -0.5f * kPi + 0.6f, 1.5f * kPi - 0.2f, 0.1f, kWhite);
            g.poly({{0.42f, 0.08f}, {0.66f, 0.2f}, {0.44f, 0.36f}}, kWhite);
            return;
        case Icon::Speed:
            g.poly({{0.12f, 0.22f}, {0.5f, 0.5f}, {0.12f, 0.78f}}, kWhite);
            g.poly({{0.5f, 0.22f}, {0.88f, 0.5f}, {0.5f, 0.78f}}, kWhite);
            return;
        case Icon::Skull: {
            glm::vec4 bone(0.93f, 0.91f, 0.86f, 1);
            g.circle(0.5f, 0.42f, 0.32f, bone);
            g.rect(0.33f, 0.56f, 0.34f, 0.26f, bone, 0.06f);
            g.circle(0.38f, 0.44f, 0.08f, kDark);
            g.circle(0.62f, 0.44f, 0.08f, kDark);
            g.poly({{0.5f, 0.54f}, {0.55f, 0.64f}, {0.45f, 0.64f}}, kDark);
            return;
        }
        case Icon::Info:
            g.circle(0.5f, 0.5f, 0.42f, glm::vec4(0.3f, 0.55f, 0.95f, 1));
            g.circle(0.5f, 0.3f, 0.065f, kWhite);
            g.rect(0.44f, 0.42f, 0.12f, 0.34f, kWhite, 0.03f);
            return;
        case Icon::Exchange:
            g.line(0.16f, 0.34f, 0.68f, 0.34f, 0.1f, kWhite);
            g.poly({{0.64f, 0.2f}, {0.88f, 0.34f}, {0.64f, 0.48f}}, kWhite);
            g.line(0.32f, 0.68f, 0.84f, 0.68f, 0.1f, kWhite);
            g.poly({{0.36f, 0.54f}, {0.12f, 0.68f}, {0.36f, 0.82f}}, kWhite);
            return;
    }
}

// Keeps only letters and digits, in lower case, so "sound_off" and "SoundOff" both become
// "soundoff"; a name without any gives an empty string. The casts to unsigned char are needed
// because the cctype functions are undefined for negative char values.
std::string normalised(std::string_view s) {
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Words of a sprite name: split at separators and at lower-to-upper case changes ("CoinIcon" -> coin, icon).
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::string cur;
    char prev = 0;
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        // A capital splits only after a lower-case letter: "HUDCoin" stays one word, "hudcoin",
        // and "Spell0Icon" becomes "spell0icon".
        bool boundary =
            !std::isalnum(u) || (std::isupper(u) && std::islower(static_cast<unsigned char>(prev)));
        // The check for an empty word lets leading or doubled separators pass without adding empty
        // entries.
        if (boundary && !cur.empty()) {
            out.push_back(cur);
            cur.clear();
        }
        if (std::isalnum(u)) cur += static_cast<char>(std::tolower(u));
        prev = c;
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Builds the table on the first call and shares it afterwards. Keys must have the form
// normalised() gives, lower-case letters and digits only; a key such as "arrow_left" would never
// be found. If a name is added twice, the later add() wins.
const std::map<std::string, Icon>& names() {
    static const std::map<std::string, Icon> kNames = [] {
        std::map<std::string, Icon> m;
        auto add = [&m](Icon i, std::initializer_list<const char*> ns) {
            for (const char* n : ns) m[n] = i;
        };
        add(Icon::Pause, {"pause"});
        add(Icon::Play, {"play", "start", "resume"});
        add(Icon::SoundOn, {"soundon", "sound", "music", "volume", "audio", "speaker", "unmute"});
        add(Icon::SoundOff, {"soundoff", "mute", "muted", "nosound", "musicoff"});
        add(Icon::Coin, {"coin", "coins", "money", "gold", "cash"});
        add(Icon::Gem, {"gem", "gems", "diamond", "crystal"});
        add(Icon::Sword, {"sword", "attack", "warrior", "warriors", "unit", "melee"});
        add(Icon::Shield, {"shield", "defence", "defense", "armor", "armour"});
        add(Icon::Tower, {"tower", "towers", "artillery", "castle", "base"});
        add(Icon::Heal, {"heal", "spell0", "heart", "health", "life"});
        add(Icon::Turret, {"turret", "spell1", "gun", "zenitka"});
        add(Icon::Bomb, {"bomber", "spell2", "bomb"});
        add(Icon::Slow, {"slow", "spell3", "ice", "snow", "freeze", "snowflake"});
        add(Icon::Fire, {"firerain", "spell4", "fire", "flame", "meteor"});
        add(Icon::Mortar, {"mortar", "mortira", "cannon"});
        add(Icon::Lightning, {"lightning", "energy", "power", "bolt", "spell"});
        add(Icon::Star, {"star", "level", "record"});
        add(Icon::Lock, {"lock", "locked"});
        add(Icon::Close, {"close", "x", "cross", "exit", "cancel"});
        add(Icon::Back, {"back", "arrowleft", "left"});
        add(Icon::Settings, {"settings", "gear", "options"});
        add(Icon::Plus, {"plus", "add", "buy"});
        add(Icon::Check, {"check", "ok", "done", "tick"});
        add(Icon::Ad, {"ad", "ads", "video", "watch", "tv"});
        add(Icon::Upgrade, {"upgrade", "arrowup", "up", "levelup"});
        add(Icon::Clock, {"clock", "timer", "time", "research"});
        add(Icon::Gift, {"gift", "bonus", "daily", "reward", "chest"});
        add(Icon::Home, {"home", "menu"});
        add(Icon::Restart, {"restart", "retry", "replay", "reload", "continue"});
        add(Icon::Speed, {"speed", "fast", "x2", "fastforward", "double"});
        add(Icon::Skull, {"skull", "enemy", "boss", "kill", "kills"});
        add(Icon::Info, {"info", "i", "help"});
        add(Icon::Exchange, {"exchange", "swap", "trade"});
        return m;
    }();
    return kNames;
}

}  // namespace

Icon IconForSprite(std::string_view sprite) {
    const auto& m = names();
    if (auto it = m.find(normalised(sprite)); it != m.end()) return it->second;
    // "sound_off" and "SoundOff" reach the exact entry above; here single words decide ("icon_coin").
    // Later words win: "button_pause" is a pause button.
    std::vector<std::string> ws = words(sprite);
    // One-letter words are skipped, so the entries "x" and "i" match only as the whole name: "x"
    // is Close, while "panel_x" gives None. An empty name has no words and ends at None too.
    for (auto w = ws.rbegin(); w != ws.rend(); ++w)
        if (w->size() > 1)
            if (auto it = m.find(*w); it != m.end()) return it->second;
    return Icon::None;
}

// Leaves out Icon::None. Each name leads back to its icon through IconForSprite, for instance
// "sound_on" by way of "soundon", so keep this list and names() in step.
std::vector<std::pair<Icon, const char*>> AllIcons() {
    return {{Icon::Pause, "pause"},         {Icon::Play, "play"},       {Icon::SoundOn, "sound_on"},
            {Icon::SoundOff, "sound_off"},  {Icon::Coin, "coin"},       {Icon::Gem, "gem"},
            {Icon::Sword, "sword"},         {Icon::Shield, "shield"},   {Icon::Tower, "tower"},
            {Icon::Heal, "heal"},           {Icon::Turret, "turret"},   {Icon::Bomb, "bomber"},
            {Icon::Slow, "slow"},           {Icon::Fire, "firerain"},   {Icon::Mortar, "mortar"},
            {Icon::Lightning, "lightning"}, {Icon::Star, "star"},       {Icon::Lock, "lock"},
            {Icon::Close, "close"},         {Icon::Back, "back"},       {Icon::Settings, "settings"},
            {Icon::Plus, "plus"},           {Icon::Check, "check"},     {Icon::Ad, "ad"},
            {Icon::Upgrade, "upgrade"},     {Icon::Clock, "clock"},     {Icon::Gift, "gift"},
            {Icon::Home, "home"},           {Icon::Restart, "restart"}, {Icon::Speed, "speed"},
            {Icon::Skull, "skull"},         {Icon::Info, "info"},       {Icon::Exchange, "exchange"}};
}

void DrawIcon(Canvas2D& canvas, Icon icon, const glm::vec4& box, const glm::vec4& tint) {
    // A box without area draws nothing, which also keeps negative sizes and radii from reaching
    // the canvas.
    if (box.z <= 0 || box.w <= 0) return;
    draw(Pen{canvas, box, tint}, icon);
}

}  // namespace lh
