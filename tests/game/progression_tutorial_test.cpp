// The tutorial's step machine on a small screen built in code: sixteen targets on a panel of their own,
// eight tutorial panels (2 to 6 with a plate, an icon and a third image each), a hint, a pointer on the
// screen, seventeen allowed buttons and two buttons the tutorial does not allow.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/game_run.h"
#include "game/progression/tutorial.h"
#include "game/state/saved_keys.h"
#include "platform/animation/animator.h"
#include "platform/screen/screen.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace {

using namespace lh;

constexpr int kTargets = 16;
constexpr int kNeed = 17;

class TutorialTest : public game_test::GameRun {
protected:
    TutorialTest() : GameRun(3) {}
    World::SceneBuilder sceneBuilder() override {
        return [this](World& world, int) {
            ++builds;
            named.clear();
            build(world);
            // Every object by its name, for the checks.
            for (RectTransform* r : world.FindObjectsOfType<RectTransform>(true))
                named[r->gameObject().name] = &r->gameObject();
            if (Tutorial* t = world.FindObjectOfType<Tutorial>(true)) named["Tutorial"] = &t->gameObject();
        };
    }

    static RectTransform& rect(GameObject& o, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
        auto* r = o.AddComponent<RectTransform>();
        r->anchorMin = r->anchorMax = glm::vec3(anchor, 0.0f);
        r->anchoredPosition = glm::vec3(pos, 0.0f);
        r->sizeDelta = glm::vec3(size, 0.0f);
        return *r;
    }

    void build(World& world) {
        GameObject& screen = world.createObject("Screen");
        RectTransform& sr = rect(screen, {0, 0}, {0, 0}, {0, 0});
        sr.anchorMax = glm::vec3(1, 1, 0);
        // The targets sit on a panel offset from the screen, so the pointer must add the panel's place.
        GameObject& panel = world.createObject("TargetPanel", &screen);
        rect(panel, {0.5f, 0.5f}, {100, -200}, {800, 1400});
        auto* t = world.createObject("Tutorial").AddComponent<Tutorial>();
        for (int i = 0; i < kTargets; ++i) {
            GameObject& o = world.createObject("Target" + std::to_string(i), &panel);
            rect(o, {0, 0}, {60.0f + 40.0f * i, 80.0f + 70.0f * i}, {120, 60});
            o.AddComponent<Button>();
            t->activateButtons.push_back(&o);
        }
        for (int i = 0; i < 8; ++i) {
            GameObject& o = world.createObject("Panel" + std::to_string(i), &screen);
            rect(o, {0.5f, 0.5f}, {0, 0}, {100, 100});
            if (i >= 2 && i <= 6) {
                if (i != noPlate) o.AddComponent<Image>();
                if (i != lonePlate) {
                    world.createObject("Icon", &o).AddComponent<Image>();
                    world.createObject("Extra", &o).AddComponent<Image>();
                }
            }
            o.SetActive(false);
            t->tutorialObjects.push_back(&o);
        }
        GameObject& hint = world.createObject("Hint", &screen);
        rect(hint, {0.5f, 0}, {0, 300}, {900, 200});
        t->_textDesc = hint.AddComponent<Text>();
        for (int i = 0; i <= Tutorial::kLastStep; ++i) t->Descriptions.push_back("hint " + std::to_string(i));
        t->tutorialAnimation = screen.AddComponent<Animator>();
        GameObject& pointer = world.createObject("Pointer", &screen);
        RectTransform& pr = rect(pointer, {0.5f, 0.5f}, {0, 0}, {150, 150});
        pr.pivot = glm::vec3(0.3f, 0.05f, 0.0f);
        pointer.AddComponent<Image>();
        pointer.SetActive(false);
        t->pointerImage = &pointer;
        // Allowed: [0] a fight button, [1] the step button, [2] the skip button, ..., [16] the upgrade
        // button.
        for (int i = 0; i < kNeed; ++i) {
            GameObject& o = world.createObject("Need" + std::to_string(i), &screen);
            rect(o, {0.5f, 1}, {0, -100}, {200, 80});
            t->_needButtons.push_back(o.AddComponent<Button>());
        }
        t->_skipButton = &t->_needButtons[2]->gameObject();
        for (const char* name : {"Outside", "HiddenOutside"}) {
            GameObject& o = world.createObject(name, &screen);
            rect(o, {0.5f, 0.5f}, {0, 500}, {200, 80});
            o.AddComponent<Button>();
            if (std::string(name) == "HiddenOutside") o.SetActive(false);
        }
    }

    Tutorial& tut() { return single<Tutorial>(); }
    GameObject* obj(const std::string& name) {
        auto it = named.find(name);
        return it == named.end() ? nullptr : it->second.get();
    }
    bool shown(const std::string& name) {
        GameObject* o = obj(name);
        return o && o->activeSelf();
    }
    bool enabled(const std::string& name) { return obj(name)->GetComponent<Button>()->enabled(); }
    bool hintShown() { return tut()._textDesc->gameObject().activeSelf(); }
    void stepTo(int step) {
        while (tut()._counter < step) tut().NextButton();
    }
    // Where the pointer's pivot lies, and the middle of target k, in reference pixels of the screen.
    glm::vec2 canvas() {
        Ui* ui = world().service<Ui>();
        return (ui ? ui->scaler : CanvasScaler{}).canvasSize(world().service<Screen>()->size());
    }
    glm::vec2 pointerTip() {
        const RectTransform* r = obj("Pointer")->GetComponent<RectTransform>();
        const glm::vec4 box = r->CanvasRect(canvas());
        return glm::vec2(box.x, box.y) + glm::vec2(box.z, box.w) * glm::vec2(r->pivot);
    }
    glm::vec2 targetCentre(int k) {
        return RectCentre(
            obj("Target" + std::to_string(k))->GetComponent<RectTransform>()->CanvasRect(canvas()));
    }

    int builds = 0;
    int lonePlate = -1;  // a group object built with its own image only
    int noPlate = -1;    // a group object built without an image of its own
    std::map<std::string, Ref<GameObject>> named;
};

TEST_F(TutorialTest, AFreshSaveStartsAtStepZeroWithOnlyTheAllowedButtons) {
    launch();
    EXPECT_EQ(tut()._counter, 0);
    EXPECT_EQ(tut()._textDesc->text, "hint 0");
    EXPECT_EQ(tut().tutorialAnimation->GetInteger("id"), 0);
    EXPECT_FALSE(enabled("Outside"));
    EXPECT_FALSE(enabled("HiddenOutside"));  // hidden buttons are gated too
    EXPECT_FALSE(enabled("Target3"));        // a target is no allowed button unless the scene lists it
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(enabled("Need" + std::to_string(i))) << i;
    EXPECT_FALSE(enabled("Need16"));
    EXPECT_FALSE(shown("Pointer"));
    EXPECT_FALSE(shown("Target0"));
    EXPECT_EQ(store.hasKey(keys::kTutorialUI), false);
}

// Every step from 0 to 31 as NextButton reaches it: the target the pointer shows (-1 for none), and
// whether the hint and the step button show.
TEST_F(TutorialTest, TheStepTableShowsEachStepsTargetHintAndStepButton) {
    struct Row {
        int step;
        int pointer;
        bool hint;
        bool stepButton;
    };
    const std::vector<Row> rows{
        {4, -1, true, true},   {5, 0, true, false},    {6, -1, true, false},  {7, -1, true, true},
        {8, 1, true, false},   {9, 2, true, false},    {10, 6, true, false},  {11, 3, true, false},
        {12, 4, true, false},  {13, 5, true, false},   {14, 3, true, false},  {15, 0, true, false},
        {16, -1, true, false}, {17, -1, true, true},   {18, 7, true, false},  {19, 8, true, false},
        {20, 9, true, false},  {21, 10, true, false},  {22, -1, true, true},  {23, -1, true, true},
        {24, 0, true, false},  {25, -1, true, false},  {26, 15, true, false}, {27, 12, true, false},
        {28, 13, true, false}, {29, -1, false, false}, {30, -1, true, true},  {31, -1, true, true},
    };
    launch();
    for (const Row& r : rows) {
        stepTo(r.step);
        frames(1);
        SCOPED_TRACE("step " + std::to_string(r.step));
        EXPECT_EQ(tut()._textDesc->text, "hint " + std::to_string(r.step));
        EXPECT_EQ(tut().tutorialAnimation->GetInteger("id"), r.step);
        EXPECT_EQ(tut().pointerTarget(), r.pointer);
        EXPECT_EQ(shown("Pointer"), r.pointer >= 0);
        if (r.pointer >= 0) {
            EXPECT_TRUE(shown("Target" + std::to_string(r.pointer)));
            EXPECT_NEAR(pointerTip().x, targetCentre(r.pointer).x, 0.01f);
            EXPECT_NEAR(pointerTip().y, targetCentre(r.pointer).y, 0.01f);
        }
        EXPECT_EQ(hintShown(), r.hint);
        EXPECT_EQ(shown("Need1"), r.stepButton);
        // The fights leave the battle to the player: no pointer, no fight button, only the hint to tap.
        if (r.step == 6 || r.step == 16 || r.step == 25 || r.step == 29) {
            EXPECT_FALSE(shown("Target0"));
        }
    }
}

TEST_F(TutorialTest, ThePanelsShowAndHideWithTheirSteps) {
    launch();
    stepTo(9);
    EXPECT_TRUE(shown("Panel0"));
    EXPECT_FALSE(shown("Target1"));
    stepTo(10);
    EXPECT_FALSE(shown("Panel0"));
    stepTo(13);
    EXPECT_TRUE(shown("Panel0"));
    stepTo(14);
    EXPECT_FALSE(shown("Panel0"));
    stepTo(22);
    EXPECT_TRUE(shown("Panel1"));
    stepTo(30);
    EXPECT_FALSE(shown("Panel1"));
    EXPECT_TRUE(shown("Panel7"));
    stepTo(31);
    EXPECT_FALSE(shown("Panel7"));
}

TEST_F(TutorialTest, NextTutorialWithIdMovesOnlyToTheNextStepAndAppliesTheCurrentOneAnyway) {
    launch();
    stepTo(5);
    // Disturb what step 5 set up: a repeated step 5 puts it back.
    obj("Need1")->SetActive(true);
    obj("Pointer")->SetActive(false);
    tut().NextTutorialWithId(7);
    EXPECT_EQ(tut()._counter, 5);
    EXPECT_FALSE(shown("Need1"));
    EXPECT_TRUE(shown("Pointer"));
    EXPECT_EQ(tut().pointerTarget(), 0);
    tut().NextTutorialWithId(5);  // the current step is no step forward either
    EXPECT_EQ(tut()._counter, 5);
    tut().NextTutorialWithId(6);
    EXPECT_EQ(tut()._counter, 6);
    tut().NextTutorialWithId(7);
    EXPECT_EQ(tut()._counter, 7);
}

TEST_F(TutorialTest, TheUpgradeButtonIsUsableAtStepTwentySixOnly) {
    launch();
    stepTo(25);
    EXPECT_FALSE(enabled("Need16"));
    stepTo(26);
    EXPECT_TRUE(enabled("Need16"));
    EXPECT_FALSE(enabled("Outside"));
    stepTo(27);
    EXPECT_FALSE(enabled("Need16"));
}

TEST_F(TutorialTest, StepTwentyNineMovesOnAfterSevenSecondsOfGameTime) {
    launch();
    stepTo(29);
    seconds(6.9);
    EXPECT_EQ(tut()._counter, 29);
    seconds(0.2);
    EXPECT_EQ(tut()._counter, 30);
    EXPECT_TRUE(shown("Panel7"));
    // Game time: a stopped game stops the wait too.
    launch();
    stepTo(29);
    world().time().timeScale = 0.0f;
    seconds(10);
    EXPECT_EQ(tut()._counter, 29);
    world().time().timeScale = 1.0f;
    seconds(7.1);
    EXPECT_EQ(tut()._counter, 30);
}

TEST_F(TutorialTest, TheLastStepSavesTheKeyReloadsAndTheTutorialThenRemovesItself) {
    launch();
    stepTo(31);
    frames(1);
    EXPECT_EQ(builds, 1);
    tut().NextButton();
    EXPECT_EQ(store.getInt(keys::kTutorialUI), 1);
    frames(2);
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(Tutorial::isTutorial);
    EXPECT_FALSE(shown("Pointer"));
    EXPECT_FALSE(shown("Need2"));  // the skip button
    // The tutorial no longer gates: the buttons keep the state the scene gives them.
    EXPECT_TRUE(enabled("Outside"));
    tut().NextButton();
    EXPECT_EQ(tut()._counter, 0);
    seconds(1.1);
    EXPECT_EQ(world().FindObjectOfType<Tutorial>(true), nullptr);
    EXPECT_EQ(obj("Tutorial"), nullptr);
}

TEST_F(TutorialTest, SkippingEndsTheTutorialAtAnyStepButOnlyOnce) {
    for (int step : {0, 6, 18, 29}) {
        store.deleteKey(keys::kTutorialUI);
        builds = 0;
        launch();
        stepTo(step);
        tut().SkipTutorial();
        EXPECT_TRUE(enabled("Outside")) << step;
        EXPECT_EQ(store.getInt(keys::kTutorialUI), 1) << step;
        frames(2);
        EXPECT_EQ(builds, 2) << step;
        EXPECT_TRUE(Tutorial::isTutorial) << step;
        // After the end a skip does nothing: no second reload.
        tut().SkipTutorial();
        frames(2);
        EXPECT_EQ(builds, 2) << step;
    }
}

TEST_F(TutorialTest, ActiveButtonsFreesEveryButtonAndFreezesTheStepsUntilANewAppRun) {
    launch();
    stepTo(8);
    tut().ActiveButtons();
    EXPECT_TRUE(enabled("Outside"));
    EXPECT_TRUE(enabled("HiddenOutside"));
    EXPECT_TRUE(enabled("Need16"));
    EXPECT_FALSE(shown("Need2"));
    tut().NextButton();
    tut().NextTutorialWithId(9);
    EXPECT_EQ(tut()._counter, 8);
    EXPECT_FALSE(store.hasKey(keys::kTutorialUI));
    // A reload in the same app run: step 0 with its buttons gated, and frozen.
    reload();
    EXPECT_EQ(tut()._counter, 0);
    EXPECT_EQ(tut()._textDesc->text, "hint 0");
    EXPECT_FALSE(enabled("Outside"));
    tut().NextButton();
    EXPECT_EQ(tut()._counter, 0);
    // A skip still ends it.
    tut().SkipTutorial();
    EXPECT_EQ(store.getInt(keys::kTutorialUI), 1);
    // A new app run on a save without the key starts afresh.
    store.deleteKey(keys::kTutorialUI);
    launch();
    EXPECT_FALSE(Tutorial::isTutorial);
    tut().NextButton();
    EXPECT_EQ(tut()._counter, 1);
}

TEST_F(TutorialTest, DisableSpellsLeavesOnlyTheChosenObjectsTwoImagesLit) {
    launch();
    auto images = [&](int panel) {
        std::vector<Image*> out;
        obj("Panel" + std::to_string(panel))->GetComponentsInChildren<Image>(out, true);
        return out;
    };
    tut().DisableSpells(4);
    for (int p = 2; p <= 6; ++p) {
        const std::vector<Image*> im = images(p);
        ASSERT_EQ(im.size(), 3u);
        EXPECT_EQ(im[0]->enabled(), p == 4) << p;
        EXPECT_EQ(im[1]->enabled(), p == 4) << p;
        EXPECT_TRUE(im[2]->enabled()) << p;  // only the first two images belong to the group
    }
    // An id outside the group only switches the group off; one past the list does no harm.
    tut().DisableSpells(0);
    tut().DisableSpells(99);
    for (int p = 2; p <= 6; ++p) EXPECT_FALSE(images(p)[0]->enabled()) << p;
    stepTo(23);
    for (int p = 2; p <= 6; ++p) EXPECT_TRUE(images(p)[1]->enabled()) << p;
}

TEST_F(TutorialTest, AGroupObjectShortOfItsImagesIsNamedInTheLog) {
    auto warnings = [&](int panel) {
        int n = 0;
        for (const LogLine& l : log.lines())
            n += l.text.find("tutorialObjects/" + std::to_string(panel) + " needs") != std::string::npos;
        return n;
    };
    launch();
    for (int p = 2; p <= 6; ++p) EXPECT_EQ(warnings(p), 0) << p;
    // Panel 3 with its plate alone, panel 5 with images only among its children.
    lonePlate = 3;
    noPlate = 5;
    log.clearLines();
    launch();
    EXPECT_EQ(warnings(3), 1);
    EXPECT_EQ(warnings(5), 1);
    EXPECT_EQ(warnings(4), 0);
    // The group still switches what it has, and nothing reads past a missing image.
    tut().DisableSpells(3);
    stepTo(23);
    EXPECT_TRUE(obj("Panel3")->GetComponent<Image>()->enabled());
}

TEST_F(TutorialTest, ThePointerFollowsItsTargetWhenTheScreenChangesShape) {
    launch();
    stepTo(8);
    frames(1);
    EXPECT_NEAR(glm::distance(pointerTip(), targetCentre(1)), 0.0f, 0.01f);
    world().service<Screen>()->setSize(1440, 2560);
    frames(1);
    EXPECT_NEAR(glm::distance(pointerTip(), targetCentre(1)), 0.0f, 0.01f);
}

}  // namespace
