// The touch and key commands of the script runner: fingers and keys fed to the Input service exactly as
// the window feeds them, so a scripted press goes through the same touch reach and hit tests as a player's.
#include <charconv>
#include <cmath>

#include "app/script_runner.h"
#include "app/touch_points.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/physics/volume.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "scene/scene_dump.h"

namespace lh {

namespace {

bool parseNumber(const std::string& s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool parseCount(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 1;
}

// Where a tap lands on the object: the centre of its first hit volume (below it too), else its position.
glm::vec3 aimPoint(GameObject& o) {
    std::vector<Volume*> volumes;
    o.GetComponentsInChildren(volumes);
    for (Volume* v : volumes) {
        if (v->layerBit() & kDefaultRaycastLayers) {
            WorldShape shape = v->worldShape();
            if (shape.valid) return shape.center;
        }
    }
    return o.transform().position();
}

}  // namespace

std::optional<glm::vec2> PressPointOf(World& world, const std::string& path, std::string& error) {
    GameObject* o = FindObjectByPath(world, path);
    if (!o) {
        error = "no object at '" + path + "'";
        return std::nullopt;
    }
    // A finger can only press what is on the screen: a hidden control would press whatever lies under it.
    if (!o->activeInHierarchy()) {
        error = "'" + path + "' is hidden: there is nothing of it on the screen to press";
        return std::nullopt;
    }
    Ui* ui = world.service<Ui>();
    if (!ui) {
        error = "this app run has no UI service";
        return std::nullopt;
    }
    auto centre = ui->centreOf(*o);
    if (!centre) error = "'" + path + "' has no rectangle to press";
    return centre;
}

GameObject* FirstLiveObjectOf(World& world, const std::string& className, std::string& error) {
    if (!ClassRegistry::instance().find(className)) {
        error = "unknown class '" + className + "'";
        return nullptr;
    }
    for (GameObject* o : world.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (className == c->className() && c->isActiveAndEnabled()) return o;
    }
    error = "no live object of class '" + className + "'";
    return nullptr;
}

std::optional<glm::vec2> TouchPointOf(World& world, const std::string& className, std::string& error) {
    GameObject* target = FirstLiveObjectOf(world, className, error);
    if (!target) {
        if (error.rfind("no live object", 0) == 0) error += " to touch";
        return std::nullopt;
    }
    Camera* camera = Camera::main();
    if (!camera) {
        error = "the scene has no camera to touch through";
        return std::nullopt;
    }
    glm::vec2 size = world.service<Ui>() ? world.service<Ui>()->screenSize() : Screen::DefaultSize();
    auto p = camera->WorldToScreenPoint(aimPoint(*target), size);
    if (!p.inFront) {
        error = "'" + className + "' is behind the camera";
        return std::nullopt;
    }
    return p.position;
}

ScriptRunner::Result ScriptRunner::holdFinger(float x, float y, int frames) {
    Input* input = app_.world()->service<Input>();
    if (!input) return fail("this app run has no input service");
    // The headless screen's dp (the Screen's density) stands where the window would give its own.
    Ui* ui = app_.world()->service<Ui>();
    input->fingerDown(0, ui ? ui->landFinger(0, glm::vec2(x, y), ui->screenDp()) : glm::vec2(x, y));
    Result r = cmdFrames(frames);
    // Lifted where it landed, and one frame more so that the lift lands too: a press has done what it does
    // (a button's click) when the command returns, and the next command's finger starts afresh.
    if (app_.running()) {
        World& world = *app_.world();
        Ui* now = world.service<Ui>();
        if (now) now->liftFinger(0, glm::vec2(x, y));
        if (Input* in = world.service<Input>()) in->fingerUp(0);
        if (r == Result::Ok) r = cmdFrames(1);
    }
    return r;
}

ScriptRunner::Result ScriptRunner::cmdTap(const std::vector<std::string>& w) {
    if (w.size() < 3 || w.size() > 4) return fail("usage: tap X Y [FRAMES]");
    if (!app_.running()) return needRunning("tap");
    double x = 0, y = 0;
    int n = 1;
    if (!parseNumber(w[1], x) || !parseNumber(w[2], y)) return fail("tap needs screen pixels X Y");
    if (w.size() == 4 && !parseCount(w[3], n)) return fail("tap FRAMES must be a whole number of at least 1");
    return holdFinger(static_cast<float>(x), static_cast<float>(y), n);
}

ScriptRunner::Result ScriptRunner::cmdTouch(const std::vector<std::string>& w) {
    if (w.size() < 2 || w.size() > 3) return fail("usage: touch CLASS [FRAMES]");
    if (!app_.running()) return needRunning("touch");
    int n = 1;
    if (w.size() == 3 && !parseCount(w[2], n))
        return fail("touch FRAMES must be a whole number of at least 1");
    std::string error;
    auto p = TouchPointOf(*app_.world(), w[1], error);
    if (!p) return fail(error);
    return holdFinger(p->x, p->y, n);
}

ScriptRunner::Result ScriptRunner::cmdPress(const std::vector<std::string>& w) {
    if (w.size() != 2) return fail("usage: press PATH");
    if (!app_.running()) return needRunning("press");
    std::string path, error;
    if (!expandPath(w[1], path, error)) return fail(error);
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    auto centre = PressPointOf(*app_.world(), path, error);
    if (!centre) return fail(error);
    return holdFinger(centre->x, centre->y, 1);
}

ScriptRunner::Result ScriptRunner::cmdKey(const std::vector<std::string>& w) {
    if (w.size() != 2) return fail("usage: key back | key NAME");
    if (!app_.running()) return needRunning("key");
    Input* input = app_.world()->service<Input>();
    if (!input) return fail("this app run has no input service");
    std::string key = w[1] == "back" ? std::string(Input::kBackKey) : w[1];
    input->keyDown(key);
    input->keyUp(key);
    return Result::Ok;
}

}  // namespace lh
