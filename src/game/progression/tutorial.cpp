/*
 * Leads a new player through numbered steps, with a hint, a pointer and a limited set of usable
 * buttons. The step operations change _counter and call CheckPointer, which lets applyStep set
 * panels and pointer from the step's table entry and then has CheckButtons set the buttons and
 * hint. isTutorial is true once the guidance is over, and the operations that advance a step then
 * do nothing. A finished run is recorded by a stored key, which OnCreate looks for before it sets
 * anything up.
 */
#include "game/progression/tutorial.h"

#include <algorithm>

#include "game/shared/widgets.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"
#include "platform/log/log.h"
#include "platform/screen/screen.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"

namespace lh {

namespace {

// An index outside the list gives null, so -1, the mark for no pointer target, needs no test of
// its own in the callers.
GameObject* at(const std::vector<Ref<GameObject>>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}

// The reference-pixel size of the current screen, as the Ui lays it out.
glm::vec2 canvasSize(World& w) {
    glm::vec2 screen = Screen::DefaultSize();
    CanvasScaler scaler;
    if (Screen* s = w.service<Screen>()) screen = s->size();
    if (Ui* ui = w.service<Ui>()) scaler = ui->scaler;
    return scaler.canvasSize(screen);
}

}  // namespace

void Tutorial::OnCreate() {
    _buttons.clear();
    // A list taken once at creation: buttons that join the scene later are not in it, so the loops
    // that disable or enable all of _buttons pass them by.
    for (Button* b : world().FindObjectsOfType<Button>(true)) _buttons.push_back(b);
    _pointerTarget = -1;
    // The presence of the key counts, not its value. The removal is delayed, so isTutorial is set
    // to keep the step operations quiet until the object goes.
    if (Prefs().hasKey(keys::kTutorialUI)) {
        world().Destroy(gameObject(), kRemoveDelay);
        isTutorial = true;
        Show(pointerImage, false);
        Show(_skipButton, false);
        return;
    }
    reportGroupImages();
    showTarget(0, false);
    // CheckButtons disables buttons up to this count, so it has to be set before the first call
    // below.
    buttonLenght = static_cast<int>(_buttons.size());
    CheckButtons();
    CheckPointer();
}

void Tutorial::OnUpdate() {
    // Repeated each frame so that the pointer follows a target that moves and a canvas that
    // changes size.
    placePointer();
    const GameObject* cover = coverWindow.get();
    const bool covered = !isTutorial && _counter == 0 && cover && cover->activeInHierarchy();
    // Acts on a change alone. Showing the hint and button in each frame would override what
    // applyStep has set for later steps.
    if (covered == _covered) return;
    _covered = covered;
    Show(_textDesc.get() ? &_textDesc->gameObject() : nullptr, !covered);
    showNeedButton(tutorial::kNeedStepButton, !covered);
}

// ---------------------------------------------------------------- the step operations

void Tutorial::NextButton() {
    if (isTutorial) return;
    _counter += 1;
    CheckPointer();
}

void Tutorial::NextTutorialWithId(int value) {
    if (isTutorial) return;
    // Accepts the direct successor alone: at step 4, a 5 moves on while 4 or 6 leave the counter.
    // The current step is applied again in either case.
    if (value == _counter + 1) _counter = value;
    CheckPointer();
}

void Tutorial::SkipTutorial() {
    // endTutorial writes this key, so a second press before the scene has reloaded does nothing.
    if (Prefs().hasKey(keys::kTutorialUI)) return;
    ActivateAllButtons();
    endTutorial();
}

// Ends the guidance without writing the key, so a Tutorial created later starts it again.
void Tutorial::ActiveButtons() {
    isTutorial = true;
    Show(_skipButton, false);
    ActivateAllButtons();
}

// The passes build on each other and their order matters: disable all, enable the needed ones,
// then correct the one whose use depends on the step. A stored key overrides them all at the end.
void Tutorial::CheckButtons() {
    const int n = std::min(buttonLenght, static_cast<int>(_buttons.size()));
    for (int i = 0; i < n; ++i)
        if (Button* b = _buttons[static_cast<size_t>(i)].get()) b->SetEnabled(false);
    for (const Ref<Button>& r : _needButtons)
        if (Button* b = r.get()) b->SetEnabled(true);
    if (_needButtons.size() > tutorial::kNeedUpgrade)
        if (Button* b = _needButtons[tutorial::kNeedUpgrade].get())
            b->SetEnabled(tutorial::StepAt(_counter).unlocksUpgrade);
    if (Prefs().hasKey(keys::kTutorialUI)) ActivateAllButtons();
    if (Text* t = _textDesc.get()) {
        // A step with no description gets an empty hint, so the text of the step before does not
        // linger.
        const bool known = _counter >= 0 && _counter < static_cast<int>(Descriptions.size());
        t->text = known ? Descriptions[static_cast<size_t>(_counter)] : std::string();
    }
    if (Animator* a = tutorialAnimation.get()) a->SetInteger("id", _counter);
}

void Tutorial::CheckPointer() {
    if (isTutorial) return;
    // Comes before CheckButtons because a finishing step writes the key here, and CheckButtons
    // then finds it and enables all buttons.
    applyStep(tutorial::StepAt(_counter));
    CheckButtons();
}

void Tutorial::SetTransformPointer(int idButton) {
    // An index that names no object leaves the pointer where it was, still on its earlier target.
    if (!at(activateButtons, idButton)) return;
    showTarget(idButton, true);
    Show(pointerImage, true);
    _pointerTarget = idButton;
    // Placed now and not left to the next OnUpdate, so the pointer does not appear at its previous
    // place first.
    placePointer();
}

void Tutorial::ActivateAllButtons() {
    for (const Ref<Button>& r : _buttons)
        if (Button* b = r.get()) b->SetEnabled(true);
}

void Tutorial::DisableSpells(int id) {
    for (int i = tutorial::kFirstTile; i <= tutorial::kLastTile; ++i) setGroupImages(i, false);
    // An id outside the tile range is ignored by setGroupImages, which leaves the whole group off.
    setGroupImages(id, true);
}

// ---------------------------------------------------------------- a step

void Tutorial::applyStep(const tutorial::Step& step) {
    using tutorial::Shown;
    // Keep leaves the object as an earlier step set it, so how a step looks can depend on the
    // steps before it.
    auto show = [](GameObject* o, Shown s) {
        if (s != Shown::Keep) Show(o, s == Shown::On);
    };
    if (step.panelOff != tutorial::kNoPanel) Show(at(tutorialObjects, step.panelOff), false);
    if (step.panelOn != tutorial::kNoPanel) Show(at(tutorialObjects, step.panelOn), true);
    for (int k : step.hideTargets)
        if (k != tutorial::kNoTarget) showTarget(k, false);
    show(_textDesc.get() ? &_textDesc->gameObject() : nullptr, step.hintLabel);
    // Hiding comes before pointing: a step that asks for both ends with the pointer visible on its
    // new target.
    if (step.hidePointer) hidePointer();
    if (step.pointer != tutorial::kNoTarget) SetTransformPointer(step.pointer);
    if (step.stepButton != Shown::Keep)
        showNeedButton(tutorial::kNeedStepButton, step.stepButton == Shown::On);
    if (step.lightTiles)
        for (int i = tutorial::kFirstTile; i <= tutorial::kLastTile; ++i) setGroupImages(i, true);
    if (step.ending == tutorial::Ending::BeginEndRoutine) StartRoutine(EndTutorial());
    if (step.ending == tutorial::Ending::Finish) endTutorial();
}

// Differs from endTutorial by the case of one letter. This one waits and moves a single step on;
// if the guidance was switched off during the wait, NextButton does nothing.
Routine Tutorial::EndTutorial() {
    co_await WaitSeconds{tutorial::kEndDelay};
    NextButton();
}

void Tutorial::endTutorial() {
    // Stored before the load, because a Tutorial created in the loaded scene reads the key to
    // decide whether to run.
    Prefs().setInt(keys::kTutorialUI, 1);
    world().LoadScene(0);
}

// ---------------------------------------------------------------- helpers

void Tutorial::showTarget(int k, bool on) {
    Show(at(activateButtons, k), on);
    // Forgetting a hidden target stops placePointer from following it. The pointer image itself
    // stays visible until hidePointer.
    if (!on && k == _pointerTarget) _pointerTarget = -1;
}

void Tutorial::showNeedButton(int i, bool on) {
    if (i < 0 || i >= static_cast<int>(_needButtons.size())) return;
    if (Button* b = _needButtons[static_cast<size_t>(i)].get()) Show(&b->gameObject(), on);
}

void Tutorial::hidePointer() {
    Show(pointerImage, false);
    _pointerTarget = -1;
}

void Tutorial::placePointer() {
    GameObject* pointer = pointerImage.get();
    GameObject* target = at(activateButtons, _pointerTarget);
    if (!pointer || !target) return;
    auto* prt = pointer->GetComponent<RectTransform>();
    auto* trt = target->GetComponent<RectTransform>();
    if (!prt || !trt) return;
    // The pointer's pivot lands on the target's centre; it keeps its own size.
    const glm::vec2 canvas = canvasSize(world());
    const glm::vec2 centre = RectCentre(trt->CanvasRect(canvas));
    glm::vec2 origin(0.0f);
    if (RectTransform* parent = prt->parentRect()) {
        const glm::vec4 p = parent->CanvasRect(canvas);
        origin = glm::vec2(p.x, p.y);
    }
    // With both anchors at zero the position counts from the parent's origin, so that origin is
    // taken off the canvas position: a target centre at (300, 200) under a parent at (100, 50)
    // gives (200, 150). Without a parent the origin stays (0, 0).
    prt->anchorMin = glm::vec3(0.0f);
    prt->anchorMax = glm::vec3(0.0f);
    prt->anchoredPosition = glm::vec3(centre - origin, 0.0f);
}

void Tutorial::setGroupImages(int object, bool on) {
    if (object < tutorial::kFirstTile || object > tutorial::kLastTile) return;
    GameObject* o = at(tutorialObjects, object);
    if (!o) return;
    std::vector<Image*> images;
    o->GetComponentsInChildren<Image>(images, true);
    // Switches the first two images found and leaves further ones alone. reportGroupImages checks
    // at creation that the first belongs to the object itself.
    for (size_t i = 0; i < images.size() && i < 2; ++i) images[i]->SetEnabled(on);
}

void Tutorial::reportGroupImages() {
    // The load check sees only this controller's fields, not the objects they name: the images of the
    // group are checked here, once the scene is built, and a missing one is named in the log.
    for (int i = tutorial::kFirstTile; i <= tutorial::kLastTile; ++i) {
        GameObject* o = at(tutorialObjects, i);
        std::vector<Image*> images;
        if (o) o->GetComponentsInChildren<Image>(images, true);
        // An entry passes when its first image is its own and a second exists. A missing object
        // also falls through to the warning, and the tutorial still runs.
        if (o && images.size() >= 2 && &images[0]->gameObject() == o) continue;
        Log* log = world().service<Log>();
        (log ? *log : defaultLog())
            .warn("Tutorial: tutorialObjects/" + std::to_string(i) +
                  " needs an image of its own and one more among its children; its step images stay as they "
                  "are");
    }
}

std::string Tutorial::ValidateScene(const Tutorial& t) {
    for (size_t i = 0; i < t.activateButtons.size(); ++i)
        if (t.activateButtons[i].isNull()) return "activateButtons/" + std::to_string(i) + " names no object";
    for (size_t i = 0; i < t.tutorialObjects.size(); ++i)
        if (t.tutorialObjects[i].isNull()) return "tutorialObjects/" + std::to_string(i) + " names no object";
    for (size_t i = 0; i < t._needButtons.size(); ++i)
        if (t._needButtons[i].isNull()) return "_needButtons/" + std::to_string(i) + " names no button";
    return "";
}

void Tutorial::Describe(Visitor& v) {
    v.field("_counter", _counter, {.hidden = true});
    v.field("_skipButton", _skipButton, {.required = true});
    v.field("pointerImage", pointerImage, {.required = true});
    v.field("activateButtons", activateButtons,
            {.minSize = tutorial::kTargetCount, .note = "the pointer targets"});
    v.field("tutorialObjects", tutorialObjects,
            {.minSize = tutorial::kPanelCount,
             .note = "[0] and [1] panels, [2] to [6] images switched as a group, [7] the closing panel"});
    v.field("_textDesc", _textDesc, {.required = true});
    v.field("coverWindow", coverWindow);
    // Steps count from 0, so a last step of 32 needs 33 hints.
    v.field("Descriptions", Descriptions, {.minSize = kLastStep + 1, .note = "one hint per step, 0 to 32"});
    v.field("tutorialAnimation", tutorialAnimation);
    v.field("_needButtons", _needButtons,
            {.minSize = tutorial::kNeedCount, .note = "[16] is usable at step 26 only"});
    v.field("_buttons", _buttons, {.hidden = true});
    v.field("buttonLenght", buttonLenght, {.hidden = true});
    v.field("pointerTarget", _pointerTarget, {.hidden = true});
    v.op("NextButton", &Tutorial::NextButton);
    v.op("NextTutorialWithId", &Tutorial::NextTutorialWithId);
    v.op("SkipTutorial", &Tutorial::SkipTutorial);
    v.op("ActiveButtons", &Tutorial::ActiveButtons);
    v.op("DisableSpells", &Tutorial::DisableSpells);
}

}  // namespace lh
