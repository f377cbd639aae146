// UI layout and taps: rectangles through anchors and screen scaling, widgets' clamped values, rich text,
// and the Ui system turning fingers into button presses and toggle flips, driven frame by frame.
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/screen/screen.h"
#include "platform/ui/rich_text.h"

namespace lh {
namespace {

constexpr double kStep = 1.0 / 60.0;

// The far end of a binding: records what reached its operations.
class Receiver : public Component {
    LH_COMPONENT(Receiver)
public:
    std::vector<std::string> calls;
    void Describe(Visitor& v) override {
        v.op("Select", &Receiver::Select);
        v.op("Ping", &Receiver::Ping);
        v.op("Mute", &Receiver::Mute);
    }
    void Select(int id) { calls.push_back("Select " + std::to_string(id)); }
    void Ping() { calls.push_back("Ping"); }
    void Mute(bool on) { calls.push_back(on ? "Mute on" : "Mute off"); }
};

// Reads the touch count in its per-frame step, as the tap attack does.
class TouchWatcher : public Component {
    LH_COMPONENT(TouchWatcher)
public:
    std::vector<int> counts;
    void OnUpdate() override { counts.push_back(world().service<Input>()->touchCount()); }
};

Binding call(const std::string& text, OpArg arg = {}) {
    Binding b;
    b.call = text;
    b.arg = arg;
    return b;
}

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        w.makeCurrent();
        input.attach(w);
        screen.attach(w);
        ui.attach(w);
        w.setService<Log>(&log);
        log.setCapture(true);
        receiver = w.createObject("Receiver").AddComponent<Receiver>();
    }

    // A rectangle in reference pixels, anchored at the screen's (or parent's) top-left corner.
    GameObject& panel(const std::string& name, glm::vec2 topLeft, glm::vec2 size,
                      GameObject* parent = nullptr) {
        GameObject& o = w.createObject(name, parent);
        auto* rt = o.AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = glm::vec3(0.0f);
        rt->pivot = glm::vec3(0.0f);
        rt->anchoredPosition = glm::vec3(topLeft, 0.0f);
        rt->sizeDelta = glm::vec3(size, 0.0f);
        return o;
    }
    Button& button(const std::string& name, glm::vec2 topLeft, glm::vec2 size, Binding b,
                   GameObject* parent = nullptr) {
        auto* btn = panel(name, topLeft, size, parent).AddComponent<Button>();
        btn->onClick.push_back(std::move(b));
        return *btn;
    }

    // One finger: down at `from`, held `frames` frames (moving to `to` on the last), lifted at `to`.
    void tap(glm::vec2 from, glm::vec2 to, int frames = 1) {
        input.fingerDown(0, from);
        for (int i = 0; i < frames; ++i) {
            if (i == frames - 1) input.fingerMove(0, to);
            w.step(kStep);
        }
        input.fingerUp(0, to);
        w.step(kStep);
    }
    void tap(glm::vec2 at) { tap(at, at); }

    Input input;
    Screen screen;
    Ui ui;
    Log log;
    World w;
    Receiver* receiver = nullptr;
};

// ---------------------------------------------------------------- layout

struct ScreenCase {
    int width, height;
};

TEST(RectTransformTest, TopRightCornerStaysTopRightOnEveryScreen) {
    World w;
    GameObject& o = w.createObject("Corner");
    auto* rt = o.AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = glm::vec3(1.0f, 0.0f, 0.0f);
    rt->pivot = glm::vec3(1.0f, 0.0f, 0.0f);
    rt->anchoredPosition = glm::vec3(-20.0f, 30.0f, 0.0f);
    rt->sizeDelta = glm::vec3(200.0f, 100.0f, 0.0f);
    for (ScreenCase sc :
         {ScreenCase{1080, 2340}, ScreenCase{1080, 1920}, ScreenCase{540, 1170}, ScreenCase{1440, 2560}}) {
        SCOPED_TRACE(std::to_string(sc.width) + "x" + std::to_string(sc.height));
        glm::vec2 size(sc.width, sc.height);
        float s = sc.width / 1080.0f;  // the default scaler follows the width
        glm::vec4 r = rt->ScreenRect(size);
        EXPECT_FLOAT_EQ(r.x + r.z, sc.width - 20.0f * s);
        EXPECT_FLOAT_EQ(r.y, 30.0f * s);
        EXPECT_FLOAT_EQ(r.z, 200.0f * s);
        EXPECT_FLOAT_EQ(r.w, 100.0f * s);
    }
}

TEST(RectTransformTest, StretchedBarFollowsTheBottomAndChildrenFollowTheirParent) {
    World w;
    GameObject& bar = w.createObject("Bar");
    auto* rt = bar.AddComponent<RectTransform>();
    rt->anchorMin = glm::vec3(0.0f, 1.0f, 0.0f);
    rt->anchorMax = glm::vec3(1.0f, 1.0f, 0.0f);
    rt->pivot = glm::vec3(0.5f, 1.0f, 0.0f);
    rt->anchoredPosition = glm::vec3(0.0f, -40.0f, 0.0f);
    rt->sizeDelta = glm::vec3(-100.0f, 200.0f, 0.0f);  // 50 px margins left and right
    // A plain object between the two does not count as a parent rectangle.
    GameObject& group = w.createObject("Group", &bar);
    GameObject& icon = w.createObject("Icon", &group);
    auto* irt = icon.AddComponent<RectTransform>();
    irt->sizeDelta = glm::vec3(80.0f, 60.0f, 0.0f);  // centred on the bar

    glm::vec4 tall = rt->ScreenRect({1080, 2340});
    EXPECT_EQ(tall, glm::vec4(50, 2340 - 40 - 200, 980, 200));
    glm::vec4 shorter = rt->ScreenRect({1080, 1920});
    EXPECT_EQ(shorter, glm::vec4(50, 1920 - 40 - 200, 980, 200));
    EXPECT_EQ(irt->ScreenRect({1080, 1920}), glm::vec4(540 - 40, 1920 - 40 - 100 - 30, 80, 60));
    // Half the pixels: everything halves, sizes read in reference pixels stay.
    EXPECT_EQ(irt->ScreenRect({540, 1170}), glm::vec4(250, (2340 - 40 - 100 - 30) / 2.0f, 40, 30));
    EXPECT_EQ(irt->Size(), glm::vec2(80, 60));
    EXPECT_EQ(rt->Size(), glm::vec2(980, 200));
}

TEST(RectTransformTest, ScalerMatchesWidthHeightOrBlend) {
    CanvasScaler s;
    EXPECT_FLOAT_EQ(s.scaleFactor({540, 1170}), 0.5f);
    EXPECT_FLOAT_EQ(s.scaleFactor({1080, 1920}), 1.0f);
    s.matchWidthOrHeight = 1.0f;
    EXPECT_FLOAT_EQ(s.scaleFactor({1080, 1920}), 1920.0f / 2340.0f);
    s.matchWidthOrHeight = 0.5f;  // twice as wide and half as tall balances out
    EXPECT_FLOAT_EQ(s.scaleFactor({2160, 1170}), 1.0f);
    EXPECT_FLOAT_EQ(s.scaleFactor({0, 0}), 1.0f);
    EXPECT_EQ(s.canvasSize({0, 0}), glm::vec2(0.0f));
}

// The game's scaling: the whole reference layout fits, and a landscape screen compares its short side with
// the reference's short side.
TEST(RectTransformTest, AnExpandingScalerThatTurnsWithTheScreen) {
    CanvasScaler s;
    s.expand = true;
    s.turnWithScreen = true;
    struct Case {
        glm::vec2 screen;
        float scale;
        glm::vec2 canvas;
    };
    const Case cases[] = {
        {{540, 1170}, 0.5f, {1080, 2340}},                    // the reference's own shape
        {{1080, 2400}, 1.0f, {1080, 2400}},                   // taller phones get more height
        {{1080, 1920}, 1920.0f / 2340.0f, {1316.25f, 2340}},  // shorter ones more width
        {{768, 1024}, 1024.0f / 2340.0f, {1755, 2340}},       // a tablet: the width it gains is free room
        {{1170, 540}, 0.5f, {2340, 1080}},                    // landscape: the reference turned
        {{2400, 1080}, 1.0f, {2400, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        EXPECT_FLOAT_EQ(s.scaleFactor(c.screen), c.scale);
        EXPECT_NEAR(s.canvasSize(c.screen).x, c.canvas.x, 0.01f);
        EXPECT_NEAR(s.canvasSize(c.screen).y, c.canvas.y, 0.01f);
    }
    s.turnWithScreen = false;  // without turning, a landscape screen shrinks the layout to its height
    EXPECT_FLOAT_EQ(s.scaleFactor({1170, 540}), 540.0f / 2340.0f);
    EXPECT_FLOAT_EQ(s.scaleFactor({0, 540}), 1.0f);
}

TEST(RectTransformTest, ALandscapeRectPlacesTheWidgetOnlyOnAWideCanvas) {
    World w;
    GameObject& bar = w.createObject("Bar");
    auto* rt = bar.AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = glm::vec3(0.5f, 1.0f, 0.0f);  // bottom centre
    rt->pivot = glm::vec3(0.5f, 1.0f, 0.0f);
    rt->sizeDelta = glm::vec3(1000.0f, 200.0f, 0.0f);
    auto* side = bar.AddComponent<LandscapeRect>();
    side->placement.anchorMin = glm::vec3(1.0f, 0.0f, 0.0f);  // a column down the right edge
    side->placement.anchorMax = glm::vec3(1.0f, 1.0f, 0.0f);
    side->placement.pivot = glm::vec3(1.0f, 0.5f, 0.0f);
    side->placement.sizeDelta = glm::vec3(200.0f, 0.0f, 0.0f);
    GameObject& button = w.createObject("Button", &bar);
    auto* child = button.AddComponent<RectTransform>();
    child->anchorMin = child->anchorMax = glm::vec3(0.0f, 0.0f, 0.0f);
    child->pivot = glm::vec3(0.0f, 0.0f, 0.0f);
    child->sizeDelta = glm::vec3(50.0f, 50.0f, 0.0f);

    EXPECT_EQ(rt->CanvasRect({1080, 2340}), glm::vec4(40, 2140, 1000, 200));
    EXPECT_EQ(child->CanvasRect({1080, 2340}), glm::vec4(40, 2140, 50, 50));
    // The child follows its parent's landscape place without a LandscapeRect of its own.
    EXPECT_EQ(rt->CanvasRect({2340, 1080}), glm::vec4(2140, 0, 200, 1080));
    EXPECT_EQ(child->CanvasRect({2340, 1080}), glm::vec4(2140, 0, 50, 50));
    EXPECT_EQ(rt->CanvasRect({1000, 1000}), glm::vec4(0, 800, 1000, 200));  // square is not landscape
    side->SetEnabled(false);
    EXPECT_EQ(rt->CanvasRect({2340, 1080}), glm::vec4(670, 880, 1000, 200));
}

// A window taller than a landscape canvas shrinks about its centre with all it holds; on a tall canvas it
// keeps its size.
TEST(RectTransformTest, AFittingPanelShrinksWithItsChildrenOnlyWhenItDoesNotFit) {
    World w;
    GameObject& shade = w.createObject("Shade");
    auto* full = shade.AddComponent<RectTransform>();
    full->anchorMin = glm::vec3(0.0f);
    full->anchorMax = glm::vec3(1.0f);
    full->sizeDelta = glm::vec3(0.0f);
    GameObject& panel = w.createObject("Panel", &shade);
    auto* rt = panel.AddComponent<RectTransform>();
    rt->sizeDelta = glm::vec3(1000.0f, 1900.0f, 0.0f);  // centred
    auto* fit = panel.AddComponent<FitOnScreen>();
    fit->margin = 40.0f;
    GameObject& close = w.createObject("Close", &panel);
    auto* crt = close.AddComponent<RectTransform>();
    crt->anchorMin = crt->anchorMax = glm::vec3(1.0f, 0.0f, 0.0f);  // the top-right corner
    crt->sizeDelta = glm::vec3(100.0f, 100.0f, 0.0f);

    EXPECT_EQ(rt->CanvasRect({1080, 2340}), glm::vec4(40, 220, 1000, 1900));
    EXPECT_EQ(crt->CanvasRect({1080, 2340}), glm::vec4(990, 170, 100, 100));
    EXPECT_FLOAT_EQ(crt->FitScale({1080, 2340}), 1.0f);

    const glm::vec2 wide{2340, 1080};
    const float f = 1000.0f / 1900.0f;  // the height less the margins, over the panel's
    EXPECT_FLOAT_EQ(rt->FitScale(wide), f);
    EXPECT_FLOAT_EQ(crt->FitScale(wide), f);
    glm::vec4 p = rt->CanvasRect(wide), c = crt->CanvasRect(wide);
    EXPECT_NEAR(p.y, 40.0f, 1e-3f);
    EXPECT_NEAR(p.w, 1000.0f, 1e-3f);
    EXPECT_NEAR(p.x + p.z * 0.5f, 1170.0f, 1e-3f);  // still centred
    EXPECT_NEAR(c.z, 100.0f * f, 1e-3f);
    EXPECT_NEAR(c.x + c.z * 0.5f, p.x + p.z, 1e-3f);  // still on the panel's corner
    EXPECT_NEAR(c.y + c.w * 0.5f, p.y, 1e-3f);
    fit->SetEnabled(false);
    EXPECT_EQ(rt->CanvasRect(wide), glm::vec4(670, -410, 1000, 1900));
    EXPECT_FLOAT_EQ(crt->FitScale(wide), 1.0f);
}

TEST(RectTransformTest, SizeFollowsTheWorldsScreen) {
    World w;
    Screen screen;
    screen.attach(w);
    ASSERT_TRUE(screen.setSize(1080, 1920));
    EXPECT_FALSE(screen.setSize(0, 1920));
    GameObject& o = w.createObject("Full");
    auto* rt = o.AddComponent<RectTransform>();
    rt->anchorMin = glm::vec3(0.0f);
    rt->anchorMax = glm::vec3(1.0f);
    rt->sizeDelta = glm::vec3(0.0f);
    EXPECT_EQ(rt->Size(), glm::vec2(1080, 1920));
    rt->sizeDelta = glm::vec3(-2000.0f, 0.0f, 0.0f);  // would be negative: reads as empty
    EXPECT_EQ(rt->Size(), glm::vec2(0, 1920));
}

// ---------------------------------------------------------------- widgets

// Writes one float field by name, as the scene loader does.
class FloatWriter : public NullVisitor {
public:
    FloatWriter(std::string name, float value) : name_(std::move(name)), value_(value) {}
    using NullVisitor::visit;
    void visit(std::string_view name, float& v, const FieldInfo&) override {
        if (name == name_) v = value_;
    }

private:
    std::string name_;
    float value_;
};

TEST(WidgetTest, ProgressBarAndFillClampWhetherSetOrLoaded) {
    struct Case {
        float in, out;
    };
    for (Case c : {Case{-0.5f, 0.0f}, Case{1.5f, 1.0f}, Case{0.25f, 0.25f}, Case{NAN, 0.0f}}) {
        SCOPED_TRACE(c.in);
        ProgressBar bar;
        bar.SetValue(c.in);
        EXPECT_EQ(bar.value(), c.out);
        ProgressBar loaded;
        FloatWriter wv("value", c.in);
        loaded.Describe(wv);
        EXPECT_EQ(loaded.value(), c.out);

        Image img;
        img.SetFillAmount(c.in);
        EXPECT_EQ(img.fillAmount(), c.out);
        Image loadedImg;
        FloatWriter wf("fillAmount", c.in);
        loadedImg.Describe(wf);
        EXPECT_EQ(loadedImg.fillAmount(), c.out);
    }
}

TEST(WidgetTest, NamedSettingsParseAndUnknownOnesFallBack) {
    Text t;
    t.alignment = "top-right";
    EXPECT_EQ(t.alignmentValue().horizontal, 1);
    EXPECT_EQ(t.alignmentValue().vertical, -1);
    t.alignment = "middle";  // not a name we know
    TextAlignment a;
    EXPECT_FALSE(ParseTextAlignment(t.alignment, a));
    EXPECT_EQ(t.alignmentValue().horizontal, 0);
    EXPECT_EQ(t.alignmentValue().vertical, 0);

    Image img;
    img.fillMethod = "vertical";
    EXPECT_EQ(img.fillMethodValue(), FillMethod::Vertical);
    img.fillMethod = "radial360";
    EXPECT_EQ(img.fillMethodValue(), FillMethod::None);
}

TEST(RichTextTest, MarkupIsStrippedAndUnknownMarkupStaysText) {
    struct Case {
        const char* in;
        const char* plain;
    };
    const Case cases[] = {
        {"<color=#8FFF00>+50</color>", "+50"},
        {"Gold <color=#ff0>x2</color>!", "Gold x2!"},
        {"<b>Level</b> <i>7</i> <size=60>big</size>", "Level 7 big"},
        {"<color=\"red\">hot</color>", "hot"},
        {"5 < 6 > 4", "5 < 6 > 4"},
        {"<color=nope>x</color>", "<color=nope>x</color>"},
        {"stray </color> and </b>", "stray </color> and </b>"},
        {"<color=#12>odd</color>", "<color=#12>odd</color>"},
        {"open <color=#fff>to the end", "open to the end"},
        {"<", "<"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PlainText(c.in), c.plain) << c.in;
}

TEST(RichTextTest, RunsCarryColoursThatNestAndRestore) {
    glm::vec4 base(0.2f, 0.2f, 0.2f, 1.0f);
    auto runs = ParseRichText("a<color=#8FFF00>b<color=#ff08>c</color>d</color>e", base);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].color, base);
    EXPECT_EQ(runs[1].color, glm::vec4(0x8F / 255.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(runs[2].color, glm::vec4(1.0f, 1.0f, 0.0f, 0x88 / 255.0f));
    EXPECT_EQ(runs[3].color, runs[1].color);
    EXPECT_EQ(runs[4].color, base);
    EXPECT_EQ(runs[2].text, "c");

    EXPECT_EQ(ParseHtmlColor("#FFFFFF50")->a, 0x50 / 255.0f);
    EXPECT_FALSE(ParseHtmlColor("#GGGGGG"));
    EXPECT_FALSE(ParseHtmlColor(""));
}

// ---------------------------------------------------------------- taps

TEST_F(UiTest, PressNeedsDownAndUpInsideTheSameButton) {
    button("Start", {100, 100}, {200, 100}, call("Receiver.Ping"));
    w.awakePending();
    tap({150, 150});
    EXPECT_EQ(receiver->calls.size(), 1u);
    tap({150, 150}, {500, 150});  // slid off before lifting
    tap({500, 150}, {150, 150});  // went down outside
    EXPECT_EQ(receiver->calls.size(), 1u);
    tap({150, 150}, {299, 199}, 5);  // wandered but lifted inside
    EXPECT_EQ(receiver->calls.size(), 2u);
}

TEST_F(UiTest, PressLandsInTheFrameTheFingerLiftsAndTheSceneStillSeesTheTouch) {
    button("Start", {100, 100}, {200, 100}, call("Receiver.Ping"));
    auto* watcher = w.createObject("Watcher").AddComponent<TouchWatcher>();
    w.awakePending();
    input.fingerDown(0, {150, 150});
    w.step(kStep);
    w.step(kStep);
    EXPECT_TRUE(receiver->calls.empty());
    input.fingerUp(0);
    w.step(kStep);
    EXPECT_EQ(receiver->calls.size(), 1u);
    EXPECT_EQ(watcher->counts, (std::vector<int>{1, 1, 0}));
}

TEST_F(UiTest, ButtonsThatCannotTakeTheTapPressNothing) {
    Button& locked = button("Locked", {0, 0}, {200, 200}, call("Receiver.Select", 1));
    locked.interactable = false;
    Button& hidden = button("Hidden", {300, 0}, {200, 200}, call("Receiver.Select", 2));
    hidden.gameObject().SetActive(false);
    GameObject& closedWindow = panel("Window", {600, 0}, {400, 400});
    button("InWindow", {0, 0}, {200, 200}, call("Receiver.Select", 3), &closedWindow);
    closedWindow.SetActive(false);
    Button& off = button("Off", {0, 300}, {200, 200}, call("Receiver.Select", 4));
    off.SetEnabled(false);
    w.awakePending();

    for (glm::vec2 p : {glm::vec2(100, 100), glm::vec2(400, 100), glm::vec2(700, 100), glm::vec2(100, 400)})
        tap(p);
    EXPECT_TRUE(receiver->calls.empty());
    // Hidden between down and up: the lift finds nothing.
    locked.interactable = true;
    input.fingerDown(0, {100, 100});
    w.step(kStep);
    locked.gameObject().SetActive(false);
    input.fingerUp(0);
    w.step(kStep);
    EXPECT_TRUE(receiver->calls.empty());
    EXPECT_EQ(ui.presses(), 0);
}

TEST_F(UiTest, TopmostWidgetTakesTheTap) {
    button("Back", {0, 0}, {400, 400}, call("Receiver.Select", 1));
    button("Front", {100, 100}, {200, 200}, call("Receiver.Select", 2));
    GameObject& card = panel("Card", {500, 0}, {400, 400});
    card.AddComponent<Button>()->onClick.push_back(call("Receiver.Select", 3));
    button("CardChild", {50, 50}, {100, 100}, call("Receiver.Select", 4), &card);
    w.awakePending();

    tap({200, 200});  // both Back and Front: Front came later
    tap({50, 50});    // only Back
    tap({600, 100});  // a child is drawn over its parent
    tap({800, 300});  // the card's own area
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Select 2", "Select 1", "Select 4", "Select 3"}));
}

TEST_F(UiTest, PanelsBlockButtonsBehindThemWhileIconsOnAButtonPassTheTapOn) {
    Button& under = button("Under", {0, 0}, {400, 400}, call("Receiver.Select", 1));
    GameObject& icon = panel("Icon", {10, 10}, {50, 50}, &under.gameObject());
    icon.AddComponent<Image>()->sprite = "coin";
    GameObject& window = panel("Window", {200, 0}, {600, 600});
    window.AddComponent<Image>();
    Button& locked = button("Locked", {500, 500}, {100, 100}, call("Receiver.Select", 2));
    locked.interactable = false;
    w.awakePending();

    tap({20, 20});  // on the icon
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Select 1"}));
    tap({300, 100});  // the window covers the button
    tap({550, 550});  // a locked button swallows the tap, too
    EXPECT_EQ(receiver->calls.size(), 1u);
    window.GetComponent<Image>()->raycastTarget = false;
    tap({300, 100});
    EXPECT_EQ(receiver->calls.size(), 2u);
}

TEST_F(UiTest, BindingsRunInOrderAndAMissingTargetIsLoggedOnce) {
    Button& b = button("Tab", {0, 0}, {200, 200}, call("Receiver.Select", 2));
    b.onClick.push_back(call("Nobody.Home"));
    b.onClick.push_back(call("Receiver.Ping"));
    w.awakePending();
    tap({100, 100});
    tap({100, 100});
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Select 2", "Ping", "Select 2", "Ping"}));
    int lines = 0;
    for (const LogLine& l : log.lines()) lines += l.text.find("Nobody.Home") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(UiTest, ToggleFlipsAndPassesItsNewValue) {
    GameObject& o = panel("Sound", {0, 0}, {200, 200});
    auto* t = o.AddComponent<Toggle>();
    t->onValueChanged.push_back(call("Receiver.Mute"));
    t->onValueChanged.push_back(call("Receiver.Select", 7));  // an argument of its own wins
    w.awakePending();
    ASSERT_TRUE(t->isOn());
    tap({100, 100});
    EXPECT_FALSE(t->isOn());
    tap({100, 100});
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Mute off", "Select 7", "Mute on", "Select 7"}));

    receiver->calls.clear();
    t->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(t->isOn());
    t->SetIsOn(false);  // no change, no call
    EXPECT_TRUE(receiver->calls.empty());
}

TEST_F(UiTest, TwoFingersPressTwoButtons) {
    button("Left", {0, 0}, {200, 200}, call("Receiver.Select", 1));
    button("Right", {500, 0}, {200, 200}, call("Receiver.Select", 2));
    w.awakePending();
    input.fingerDown(0, {100, 100});
    input.fingerDown(1, {600, 100});
    w.step(kStep);
    input.fingerUp(1);
    w.step(kStep);
    input.fingerUp(0);
    w.step(kStep);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Select 2", "Select 1"}));
}

// A buy button as the shop has it: a press pays, then the button turns into what it does next, either by
// a new label (a free heal that costs 300 the second time) or by hiding for the button that takes its place
// (UPGRADE giving way to FINISH).
class Turnover : public Component {
    LH_COMPONENT(Turnover)
public:
    Text* label = nullptr;
    GameObject* hide = nullptr;
    GameObject* show = nullptr;
    int bought = 0;
    void Describe(Visitor& v) override { v.op("Buy", &Turnover::Buy); }
    void Buy() {
        ++bought;
        if (label) label->text = "300";
        if (hide) hide->SetActive(false);
        if (show) show->SetActive(true);
    }
};

TEST_F(UiTest, AControlThatJustChangedUnderTheFingerIgnoresTapsForAMoment) {
    auto* shop = w.createObject("Turnover").AddComponent<Turnover>();
    Button& heal = button("Heal", {0, 0}, {200, 100}, call("Turnover.Buy"));
    shop->label = heal.gameObject().AddComponent<Text>();
    shop->label->text = "FREE";
    w.awakePending();
    const glm::vec2 at{100, 50};
    tap(at);
    ASSERT_EQ(shop->bought, 1);
    tap(at);  // a double tap: the second lands while the label says a price
    EXPECT_EQ(shop->bought, 1);
    EXPECT_TRUE(ui.settling(heal));
    for (int i = 0; i < 24; ++i) w.step(kStep);
    EXPECT_FALSE(ui.settling(heal));
    tap(at);
    EXPECT_EQ(shop->bought, 2) << "the price has stood for the moment";

    // The label changes while the finger is down: the lift presses nothing, whatever the time.
    shop->label->text = "FREE";
    for (int i = 0; i < 30; ++i) w.step(kStep);
    input.fingerDown(0, at);
    w.step(kStep);
    shop->label->text = "500";
    for (int i = 0; i < 30; ++i) w.step(kStep);
    input.fingerUp(0);
    w.step(kStep);
    EXPECT_EQ(shop->bought, 2);
    // A colour is no change of meaning.
    for (int i = 0; i < 30; ++i) w.step(kStep);
    shop->label->color = glm::vec4(1, 1, 1, 0.3f);
    w.step(kStep);
    tap(at);
    EXPECT_EQ(shop->bought, 3);
}

TEST_F(UiTest, AControlTakingThePressedOnesPlaceWaitsButAPageShownElsewhereDoesNot) {
    auto* shop = w.createObject("Turnover").AddComponent<Turnover>();
    Button& upgrade = button("Upgrade", {0, 0}, {200, 100}, call("Turnover.Buy"));
    Button& finish = button("Finish", {10, 0}, {180, 100}, call("Receiver.Ping"));
    Button& tab = button("Tab", {0, 300}, {200, 100}, call("Receiver.Select", 1));
    Button& page = button("PageBuy", {300, 0}, {200, 100}, call("Receiver.Select", 2));
    finish.gameObject().SetActive(false);
    page.gameObject().SetActive(false);
    shop->hide = &upgrade.gameObject();
    shop->show = &finish.gameObject();
    w.awakePending();
    tap({100, 50});
    ASSERT_EQ(shop->bought, 1);
    tap({100, 50});
    EXPECT_TRUE(receiver->calls.empty()) << "FINISH showed where UPGRADE was pressed";
    for (int i = 0; i < 24; ++i) w.step(kStep);
    tap({100, 50});
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Ping"}));

    // A tab that shows a page: the page's button stands where nothing was pressed.
    shop->hide = nullptr;
    shop->show = &page.gameObject();
    tab.onClick.push_back(call("Turnover.Buy"));
    tap({100, 350});
    tap({400, 50});
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Ping", "Select 1", "Select 2"}));

    // A window's close over a HUD button: the button it uncovers stood there all along and takes the tap.
    button("Hud", {600, 0}, {200, 100}, call("Receiver.Select", 3));
    GameObject& window = panel("Window", {550, 0}, {300, 300});
    button("Close", {50, 0}, {200, 100}, call("Turnover.Buy"), &window);
    shop->hide = &window;
    shop->show = nullptr;
    tap({700, 50});
    ASSERT_FALSE(window.activeSelf());
    tap({700, 50});
    EXPECT_EQ(receiver->calls.back(), "Select 3");
}

TEST_F(UiTest, ScriptedPressFindsTheControlAtAnObjectsCentre) {
    GameObject& window = panel("Window", {100, 200}, {600, 600});
    Button& ok = button("Ok", {200, 400}, {200, 100}, call("Receiver.Ping"), &window);
    w.awakePending();
    auto centre = ui.centreOf(ok.gameObject());
    ASSERT_TRUE(centre);
    EXPECT_EQ(*centre, glm::vec2(100 + 200 + 100, 200 + 400 + 50));
    EXPECT_EQ(ui.hitTest(*centre), &ok);
    EXPECT_EQ(ui.hitTest({0, 0}), nullptr);
    EXPECT_FALSE(ui.centreOf(receiver->gameObject()));
    EXPECT_TRUE(ui.activate(ok));
    EXPECT_EQ(receiver->calls.size(), 1u);
    ok.interactable = false;
    EXPECT_FALSE(ui.activate(ok));
    EXPECT_FALSE(ui.activate(*receiver));
    EXPECT_EQ(receiver->calls.size(), 1u);
}

// The Ui keeps its widgets between taps; every change to the tree after a tap must show in the next one.
TEST_F(UiTest, TapsFollowTheTreeAsItChangesBetweenThem) {
    Button& back = button("Back", {0, 0}, {400, 400}, call("Receiver.Select", 1));
    Button& front = button("Front", {100, 100}, {200, 200}, call("Receiver.Select", 2));
    w.awakePending();
    const glm::vec2 at{200, 200};
    ASSERT_EQ(ui.hitTest(at), &front);

    front.gameObject().SetActive(false);
    EXPECT_EQ(ui.hitTest(at), &back);
    front.gameObject().SetActive(true);
    EXPECT_EQ(ui.hitTest(at), &front);

    Button& cover = button("Cover", {150, 150}, {100, 100}, call("Receiver.Select", 3));
    EXPECT_EQ(ui.hitTest(at), &cover) << "a widget made after the last tap";
    w.Destroy(cover.gameObject());
    EXPECT_EQ(ui.hitTest(at), &front) << "destroyed, even before the end of the frame frees it";
    w.step(kStep);
    EXPECT_EQ(ui.hitTest(at), &front);

    // A bare holder (no rectangle of its own) moved under Front takes its button over Front.
    GameObject& holder = w.createObject("Holder");
    Button& held = button("Held", {100, 100}, {200, 200}, call("Receiver.Select", 4), &holder);
    w.setParent(holder, &back.gameObject());
    EXPECT_EQ(ui.hitTest(at), &front);
    w.setParent(holder, &front.gameObject());
    EXPECT_EQ(ui.hitTest(at), &held);
    // A later sibling draws over Held until Held's holder is moved last among the same parent's children.
    Button& sibling = button("Sibling", {0, 0}, {200, 200}, call("Receiver.Select", 5), &front.gameObject());
    EXPECT_EQ(ui.hitTest(at), &sibling);
    w.setParent(holder, &front.gameObject());
    EXPECT_EQ(ui.hitTest(at), &held);

    // A rectangle given to an object that had none.
    GameObject& late = w.createObject("Late");
    late.AddComponent<Button>()->onClick.push_back(call("Receiver.Select", 6));
    EXPECT_EQ(ui.hitTest(at), &held);
    auto* rt = late.AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = glm::vec3(0.0f);
    rt->anchoredPosition = glm::vec3(190, 190, 0);
    rt->sizeDelta = glm::vec3(20, 20, 0);
    EXPECT_EQ(ui.hitTest(at), late.GetComponent<Button>());
    rt->anchoredPosition = glm::vec3(500, 500, 0);  // plain fields, read at every tap
    EXPECT_EQ(ui.hitTest(at), &held);
}

TEST_F(UiTest, TapsFollowAFittingPanelAddedAfterTheFirstTap) {
    GameObject& panel = w.createObject("Panel");
    auto* rt = panel.AddComponent<RectTransform>();
    rt->sizeDelta = glm::vec3(1000.0f, 2500.0f, 0.0f);  // centred, taller than the canvas
    GameObject& close = w.createObject("Close", &panel);
    auto* crt = close.AddComponent<RectTransform>();
    crt->anchorMin = crt->anchorMax = glm::vec3(0.5f, 0.9f, 0.0f);  // 2120..2220 unshrunk
    Button* btn = close.AddComponent<Button>();
    w.awakePending();
    const glm::vec2 low{540, 2200};
    ASSERT_EQ(ui.hitTest(low), btn);

    panel.AddComponent<FitOnScreen>()->margin = 40.0f;  // shrinks by 2260 / 2500 about y 1170
    EXPECT_EQ(ui.hitTest(low), nullptr);
    auto centre = ui.centreOf(close);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->y, 1170.0f + 1000.0f * 2260.0f / 2500.0f, 0.01f);
    EXPECT_EQ(ui.hitTest(*centre), btn);
    panel.GetComponent<FitOnScreen>()->SetEnabled(false);
    EXPECT_EQ(ui.hitTest(low), btn);
}

// ---------------------------------------------------------------- touch reach

// Controls below 48 dp, at the default 400 dpi (120 px) and at 160 dpi (48 px), with a large button, a small
// one under a sheet, a close pair and one on a card. Rectangles are in pixels of the default screen.
class TouchReachTest : public UiTest {
protected:
    TouchReachTest() {
        button("Close", {100, 100}, {40, 40}, call("Receiver.Select", 1));  // 100..140 both ways
        button("Big", {400, 100}, {300, 150}, call("Receiver.Select", 2));
        button("Covered", {100, 400}, {40, 40}, call("Receiver.Select", 3));
        panel("Sheet", {90, 390}, {60, 60}).AddComponent<Image>();         // over Covered and 10 px round it
        button("Left", {700, 800}, {40, 40}, call("Receiver.Select", 4));  // reach 680..760
        GameObject& right = panel("Right", {770, 800}, {40, 40});          // reach 750..830
        right.AddComponent<Toggle>()->onValueChanged.push_back(call("Receiver.Select", 5));
        GameObject& card = panel("Card", {100, 1000}, {400, 400});
        card.AddComponent<Image>();
        button("OnCard", {20, 20}, {40, 40}, call("Receiver.Select", 6), &card);  // 120..160, 1020..1060
        w.awakePending();
    }

    // A finger through the reach as the window and the script runner send it: down at `from`, held a frame,
    // lifted at `to`.
    void reachTap(glm::vec2 from, glm::vec2 to) {
        input.fingerDown(0, ui.landFinger(0, from, ui.screenDp()));
        w.step(kStep);
        input.fingerUp(0, ui.liftFinger(0, to));
        w.step(kStep);
    }
};

TEST_F(TouchReachTest, AFingerNearASmallControlLandsOnItUnlessCoveredOrLargeOrTooFar) {
    struct Case {
        const char* what;
        float dpi;
        glm::vec2 at, lands;
        const char* pressed;  // the call the tap makes, "" for none
    };
    const Case cases[] = {
        {"just below a small button", 400, {120, 150}, {120, 139.5f}, "Select 1"},
        {"past the corner, within reach", 400, {175, 175}, {139.5f, 139.5f}, "Select 1"},
        {"beyond its 48 dp", 400, {120, 185}, {120, 185}, ""},
        {"48 dp is fewer pixels at 160 dpi", 160, {120, 150}, {120, 150}, ""},
        {"a large button is not grown", 400, {550, 260}, {550, 260}, ""},
        {"a covered button is passed over", 400, {120, 455}, {120, 455}, ""},
        {"the nearer of two: the button", 400, {752, 820}, {739.5f, 820}, "Select 4"},
        {"the nearer of two: the toggle", 400, {758, 820}, {770.5f, 820}, "Select 5"},
        {"from the card it sits on", 400, {140, 1070}, {140, 1059.5f}, "Select 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.setDpi(c.dpi);
        glm::vec2 lands = ui.landFinger(0, c.at, ui.screenDp());
        EXPECT_NEAR(lands.x, c.lands.x, 1e-3f);
        EXPECT_NEAR(lands.y, c.lands.y, 1e-3f);
        ui.liftFinger(0, c.at);
        receiver->calls.clear();
        reachTap(c.at, c.at);
        EXPECT_EQ(receiver->calls, std::string(c.pressed).empty() ? std::vector<std::string>{}
                                                                  : std::vector<std::string>{c.pressed});
    }
}

TEST_F(TouchReachTest, ALedFingerStaysOnItsControlWhileWithinReach) {
    reachTap({120, 150}, {175, 120});  // slid along, still within reach: lifts on the button
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Select 1"}));
    reachTap({120, 150}, {120, 190});  // slid out of reach before lifting
    EXPECT_EQ(receiver->calls.size(), 1u);

    ui.landFinger(0, {120, 150}, ui.screenDp());
    EXPECT_EQ(ui.placeFinger(0, {170, 170}), glm::vec2(139.5f, 139.5f));
    EXPECT_EQ(ui.placeFinger(0, {300, 300}), glm::vec2(300, 300));
    EXPECT_EQ(ui.placeFinger(0, {130, 110}), glm::vec2(130, 110));  // back on the button itself
    EXPECT_EQ(ui.placeFinger(1, {120, 150}), glm::vec2(120, 150));  // other fingers go their own way
    // A lift, or a new landing of the same finger elsewhere, forgets the control.
    ui.liftFinger(0, {120, 150});
    EXPECT_EQ(ui.placeFinger(0, {120, 150}), glm::vec2(120, 150));
    ui.landFinger(0, {120, 150}, ui.screenDp());
    ui.landFinger(0, {300, 300}, ui.screenDp());
    EXPECT_EQ(ui.placeFinger(0, {120, 150}), glm::vec2(120, 150));
}

TEST_F(UiTest, AllButtonsIncludesHiddenOnesButNotTemplates) {
    Button& shown = button("Shown", {0, 0}, {10, 10}, call("Receiver.Ping"));
    Button& hidden = button("Hidden", {0, 0}, {10, 10}, call("Receiver.Ping"));
    hidden.gameObject().SetActive(false);
    GameObject& tmpl = w.createObject("Template", nullptr, /*asTemplate=*/true);
    tmpl.AddComponent<Button>();
    w.awakePending();
    EXPECT_EQ(Ui::AllButtons(), (std::vector<Button*>{&shown, &hidden}));
}

TEST(UiOrderTest, UiAddedBeforeInputSaysSo) {
    Log log;
    log.setCapture(true);
    Ui ui;
    Input input;
    World w;
    w.setService<Log>(&log);
    ui.attach(w);
    input.attach(w);
    w.step(kStep);
    EXPECT_TRUE(log.contains("add Input first"));
}

}  // namespace
}  // namespace lh
