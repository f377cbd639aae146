// Tutorial: the guided first launch. A step counter picks the hint text, the animation state, the buttons
// the player may press and the target the pointer shows; the step buttons of the tutorial screen and the
// spawner's tutorial waves (as the battle's TutorialSteps) move it on. Its end (step 32) or its skip saves
// "TutorialUI" and reloads the scene; from then on it hides its pointer and removes its own object at
// every scene load. The class-wide isTutorial freezes the steps: set once "TutorialUI" exists, and by
// ActiveButtons, which frees every button without ending the tutorial (until the app is started anew).
// What each step does is its row in tutorial_steps.h.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/battle/battle_partners.h"
#include "game/progression/tutorial_steps.h"
#include "platform/animation/animator.h"
#include "platform/ui/widgets.h"

namespace lh {

class Tutorial : public Component, public TutorialSteps {
    LH_COMPONENT(Tutorial)
public:
    static constexpr int kLastStep = tutorial::kLastStep;
    static constexpr float kRemoveDelay = 1.0f;

    int _counter = 0;

    // Scene settings.
    Ref<GameObject> _skipButton;
    Ref<GameObject> pointerImage;
    std::vector<Ref<GameObject>> activateButtons;  // pointer targets, by tutorial::Target
    std::vector<Ref<GameObject>> tutorialObjects;  // by tutorial::Panel
    Ref<Text> _textDesc;
    // The first start's daily bonus window: while it covers the first step, that step's hint and NEXT wait
    // for it to close. May be absent.
    Ref<GameObject> coverWindow;
    std::vector<std::string> Descriptions;  // the hint of every step, by step
    Ref<Animator> tutorialAnimation;
    std::vector<Ref<Button>> _needButtons;  // allowed during the tutorial; [16] only where a step unlocks it

    std::vector<Ref<Button>> _buttons;  // every button of the scene, hidden ones too, collected on creation
    int buttonLenght = 0;

    // The guidance is over: the step operations do nothing. Outlives scene loads; a new app run clears it.
    static inline bool isTutorial = false;

    void OnCreate() override;
    // Keeps the pointer on its target while the screen changes shape, and the first hint behind the window
    // that covers it.
    void OnUpdate() override;

    void NextButton() override;
    // Moves to `value` only when it is the next step; applies the current step in any case.
    void NextTutorialWithId(int value);
    void SkipTutorial();
    void ActiveButtons();
    void CheckButtons();
    void CheckPointer();
    void SetTransformPointer(int idButton);
    void ActivateAllButtons();
    void DisableSpells(int id);

    // The target the pointer stands on; -1 while it shows none.
    int pointerTarget() const { return _pointerTarget; }

    static std::string ValidateScene(const Tutorial& t);
    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v) { v.field("isTutorial", isTutorial); }
    static void ResetStatics() { isTutorial = false; }

private:
    int _pointerTarget = -1;
    bool _covered = false;  // the first step's hint and NEXT are held back

    Routine EndTutorial();
    void applyStep(const tutorial::Step& step);
    void endTutorial();  // saves "TutorialUI" and reloads the scene
    void showTarget(int k, bool on);
    void showNeedButton(int i, bool on);
    void hidePointer();
    void placePointer();
    void reportGroupImages();
    // Its own image and the second image among it and its children.
    void setGroupImages(int object, bool on);
};

}  // namespace lh
