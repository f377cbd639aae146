// The tutorial in the default scene: what the scene gives it (its targets on the tutorial screen, the
// allowed buttons, the panels' images, a hint that covers no target), the load check of its minimum
// counts, and the skip by finger from any step to the menu.
#include <set>

#include "game/battle/spawn.h"
#include "game/progression/tutorial.h"
#include "game/progression/tutorial_steps.h"
#include "game/screens_fixture.h"
#include "platform/screen/screen.h"
#include "platform/ui/rect_transform.h"

namespace screens_test {

namespace {

json* tutorialFields(json& scene) {
    for (json& o : scene["objects"])
        if (o["name"] == "Tutorial")
            for (json& c : o["components"])
                if (c["class"] == "Tutorial") return &c["fields"];
    return nullptr;
}

bool overlaps(const glm::vec4& a, const glm::vec4& b) {
    return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

}  // namespace

class TutorialSceneTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        store.deleteKey("PlayDate");  // a first start: the daily bonus shows over the tutorial
    }
    Tutorial& tut() { return *w->FindObjectOfType<Tutorial>(true); }
    std::string pathOf(const GameObject* o) {
        std::string p;
        for (; o; o = o->parent()) p = "/" + o->name + p;
        return p.substr(1);
    }
};

TEST_F(TutorialSceneTest, TheSceneGivesTheTutorialWhatItsStepsNeed) {
    launch();
    Tutorial& t = tut();
    ASSERT_GE(t.activateButtons.size(), 16u);
    ASSERT_GE(t.tutorialObjects.size(), 8u);
    ASSERT_GE(t._needButtons.size(), 17u);
    ASSERT_EQ(t.Descriptions.size(), 33u);
    // The steps with a pointer tell the player what it shows, the fights say to tap the monsters; the wait
    // before the end is the battle alone and says nothing.
    for (int step = 0; step <= 31; ++step) {
        const bool silent = step == 29;
        EXPECT_EQ(t.Descriptions[static_cast<size_t>(step)].empty(), silent) << step;
    }
    for (int fight : {6, 16, 25})
        EXPECT_EQ(t.Descriptions[static_cast<size_t>(fight)], "Tap the monsters to strike them!");
    // Objects 2 to 6 switch their own image and one more among their children.
    for (int i = 2; i <= 6; ++i) {
        std::vector<Image*> images;
        t.tutorialObjects[static_cast<size_t>(i)]->GetComponentsInChildren<Image>(images, true);
        EXPECT_GE(images.size(), 2u) << i;
        EXPECT_EQ(images[0]->gameObject().id(), t.tutorialObjects[static_cast<size_t>(i)]->id()) << i;
    }
    // Hiding a target never hides a real control: every target is the tutorial screen's own.
    const glm::vec2 canvas = CanvasScaler{}.canvasSize(w->service<Screen>()->size());
    const glm::vec4 hint = t._textDesc->gameObject().GetComponent<RectTransform>()->CanvasRect(canvas);
    for (size_t k = 0; k < t.activateButtons.size(); ++k) {
        GameObject* target = t.activateButtons[k].get();
        ASSERT_NE(target, nullptr) << k;
        EXPECT_EQ(pathOf(target).rfind(kTutorial + "/", 0), 0u) << pathOf(target);
        // ... and the hint above never covers one.
        EXPECT_FALSE(overlaps(hint, target->GetComponent<RectTransform>()->CanvasRect(canvas)))
            << pathOf(target);
    }
    // Every target a step points at takes presses during the tutorial (11 and 14 are shown by none).
    std::set<const GameObject*> allowed;
    for (const Ref<Button>& b : t._needButtons) allowed.insert(&b->gameObject());
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 15})
        EXPECT_TRUE(allowed.count(t.activateButtons[static_cast<size_t>(k)].get())) << k;
    EXPECT_EQ(&t._needButtons[16]->gameObject(), t.activateButtons[15].get());
    // The first start's windows can be closed: day 0's reward and shop window 0.
    EXPECT_TRUE(allowed.count(object("Canvas/DailyBonusWindow/Window/Panel/Close")));
    EXPECT_TRUE(allowed.count(object(kGame + "/GemShop/Panel/CloseButton")));
    // No control frees the buttons without ending the tutorial: every later run would start tutorial waves.
    for (Button* b : w->FindObjectsOfType<Button>(true))
        for (const Binding& bind : b->onClick)
            EXPECT_NE(bind.call, "Tutorial.ActiveButtons") << pathOf(&b->gameObject());
}

// The whole tutorial by finger, each step moved on as its row says: NEXT, the control its pointer shows,
// the spawner once the row's wave is out and its delay has run, or the end routine's wait; the waits move
// it on neither early nor late, and every control a row points at takes the finger.
TEST_F(TutorialSceneTest, EveryStepMovesOnAsItsRowSays) {
    using tutorial::Waits;
    launch();
    frames(1);
    press("Canvas/DailyBonusWindow/Window/Panel/Close");
    for (int step = 0; step < tutorial::kLastStep; ++step) {
        const tutorial::Step& row = tutorial::kSteps[static_cast<size_t>(step)];
        SCOPED_TRACE(std::to_string(step) + " " + row.name);
        ASSERT_EQ(tut()._counter, step);
        double wait = 0;
        // A player reads the hint before the tap; a control that just took another's place waits it out.
        if (row.waits == Waits::Next || row.waits == Waits::Press) seconds(Ui::kSettleSeconds);
        switch (row.waits) {
            case Waits::Next:
                press(kTutorial + "/Next");
                break;
            case Waits::Press:
                ASSERT_GE(row.pointer, 0);
                EXPECT_EQ(tut().pointerTarget(), row.pointer);
                press(pathOf(tut().activateButtons[static_cast<size_t>(row.pointer)].get()));
                break;
            case Waits::Wave:  // from the press on FIGHT, a frame ago; the frost spaces the monsters wider
                wait = (spawning::kTutorialWaveSize - 1) * w->FindObjectOfType<Spawn>()->_slowSpawnTimer +
                       spawning::TutorialWaveDelay(row.wave);
                break;
            case Waits::EndDelay:
                wait = tutorial::kEndDelay;
                break;
            case Waits::Nothing:
                FAIL() << "a step before the last waits for nothing";
        }
        if (wait > 0) {
            seconds(wait - 0.25);
            EXPECT_EQ(tut()._counter, step) << "moved on early";
            seconds(0.5);
        }
        frames(1);
        if (step + 1 < tutorial::kLastStep) {
            EXPECT_EQ(tut()._counter, step + 1);
        }
    }
    frames(2);
    EXPECT_EQ(store.getInt("TutorialUI"), 1);
    EXPECT_TRUE(shown(kMenu));
    EXPECT_FALSE(shown(kTutorial));
}

TEST_F(TutorialSceneTest, TheLoadCheckRefusesATutorialShortOfItsMinimum) {
    struct Case {
        const char* field;
        size_t keep;
    };
    for (const Case& c : {Case{"activateButtons", 15}, Case{"tutorialObjects", 7}, Case{"_needButtons", 16},
                          Case{"Descriptions", 32}}) {
        json broken = DefaultSceneJson();
        json* f = tutorialFields(broken);
        ASSERT_NE(f, nullptr);
        json& list = (*f)[c.field];
        list.erase(list.begin() + static_cast<long>(c.keep), list.end());
        auto parsed = SceneFile::Parse(broken.dump());
        ASSERT_TRUE(std::holds_alternative<LoadError>(parsed)) << c.field;
        EXPECT_NE(std::get<LoadError>(parsed).message().find(c.field), std::string::npos)
            << std::get<LoadError>(parsed).message();
    }
}

TEST_F(TutorialSceneTest, TheSkipButtonTakesAFingerAtAnyStepAndOpensTheMenu) {
    for (int step : {0, 6, 9, 22, 29}) {
        SCOPED_TRACE(step);
        store.deleteKey("TutorialUI");
        store.deleteKey("firstStart");
        store.deleteKey("_money");
        store.deleteKey("_gems");
        store.deleteKey("PlayDate");
        launch();
        frames(1);
        press("Canvas/DailyBonusWindow/Window/Panel/Close");
        while (tut()._counter < step) tut().NextButton();
        frames(1);
        press(kTutorial + "/Skip");
        frames(2);
        EXPECT_EQ(store.getInt("TutorialUI"), 1);
        EXPECT_TRUE(shown(kMenu));
        EXPECT_FALSE(shown(kTutorial));
        EXPECT_EQ(store.getInt("_money"), 500 + 2000);
        EXPECT_EQ(store.getInt("_gems"), 10);
        // The menu frees every button the tutorial had gated.
        EXPECT_TRUE(object(kMenu + "/StartButton")->GetComponent<Button>()->enabled());
    }
}

}  // namespace screens_test
