/*
 * Turns a world into a finished picture and skips the work when the picture would not change.
 * render() gathers the UI, scene and ad geometry on the CPU, hashes it, and only for a new hash
 * draws scene, UI and ad in that order into an off-screen frame. present() copies that frame to
 * the default framebuffer, and the screenshot methods read it back. attach() ties an app run to
 * the view through an object whose destruction unhooks the sound, so the previous run's object
 * should be released before the next attach().
 */
#include "frontend/game_view.h"

#include <stb/stb_image_write.h>

#include <algorithm>

#include "engine/world.h"
#include "frontend/frontend_sound.h"
#include "frontend/gl.h"
#include "frontend/synth.h"
#include "frontend/ui_draw.h"
#include "game/shared/battle_feed.h"
#include "platform/ads/ad_service.h"
#include "platform/audio/audio.h"
#include "platform/screen/screen.h"

namespace lh {

namespace {

// What one app run keeps while it is hooked to the view.
struct RunHooks {
    FrontendSound* sound = nullptr;
    std::unique_ptr<Audio> audio;
    BattleFeed battle;  // the run's service: the world goes before its hooks

    // The body runs before the members are destroyed, so the callback, which holds a bare pointer
    // to audio, is cleared while audio still exists.
    ~RunHooks() {
        if (!sound) return;
        sound->onClipLength = nullptr;
        sound->stopAll();
    }
};

// Scenes are rebuilt on every load; after each, the service learns the real length of every clip named.
void learnClipLengths(World& world, const FrontendSound& sound, Audio& audio) {
    for (AudioSource* src : world.FindObjectsOfType<AudioSource>(true))
        if (!src->clip.empty()) audio.setClipLength(src->clip, sound.lengthOf(src->clip));
}

// FNV-1a over the bytes of what a frame draws: equal frames hash equal, and a change in any vertex, instance,
// particle or camera almost surely changes it.
struct FrameHash {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void list(const std::vector<T>& v) {
        // The length goes in first to mark where each list ends; without it, an element moved from
        // the end of one list to the start of the next would leave the hash the same.
        size_t n = v.size();
        bytes(&n, sizeof n);
        if (n) bytes(v.data(), n * sizeof(T));
    }
};

}  // namespace

GameView::~GameView() {
    close();
}

bool GameView::open(const std::string& glslVersion, const std::string& fontPath, const AtlasFolders& atlases,
                    std::string& error) {
    // The font comes first because the UI renderer is initialised from it.
    if (!font_.build(fontPath, error, FontAtlas::kBakePx, atlases)) return false;
    sceneRenderer_ = std::make_unique<SceneRenderer>();
    if (!sceneRenderer_->init(glslVersion, error)) return false;
    frame_ = std::make_unique<RenderTarget>();
    uiRenderer_ = std::make_unique<UiRenderer>();
    return uiRenderer_->init(glslVersion, font_, error);
}

// May be called more than once, as the destructor calls it again. Afterwards render() returns at
// once, and present() and readPixels() return false.
void GameView::close() {
    sceneRenderer_.reset();
    uiRenderer_.reset();
    frame_.reset();
}

float GameView::DpOf(glm::ivec2 drawable) {
    const float shortSide = static_cast<float>(std::min(drawable.x, drawable.y));
    const float longSide = static_cast<float>(std::max(drawable.x, drawable.y));
    return Screen::kDefaultDp *
           std::min(shortSide / Screen::kDefaultWidth, longSide / Screen::kDefaultHeight);
}

void GameView::syncScreen(World* world) const {
    Screen* screen = world ? world->service<Screen>() : nullptr;
    if (!screen) return;
    screen->setSize(drawable_.x, drawable_.y);
    screen->setDpi(dp() * Screen::kDpiPerDp);
}

std::shared_ptr<void> GameView::attach(World& world) {
    syncScreen(&world);
    // A new world can be allocated at the address of the last one, so the pointer is forgotten to
    // make render() scan the clips again.
    scannedWorld_ = nullptr;
    auto hooks = std::make_shared<RunHooks>();
    if (sound_) {
        hooks->sound = sound_;
        hooks->audio = std::make_unique<Audio>(sound_);
        // The volume is carried over from the run's installed Audio before that one is detached
        // and this one takes its place.
        if (Audio* installed = world.service<Audio>()) {
            hooks->audio->setVolume(installed->volume());
            installed->detach(world);
        }
        hooks->audio->attach(world);
        for (const std::string& clip : SynthClipNames())
            hooks->audio->setClipLength(clip, sound_->lengthOf(clip));
        Audio* audio = hooks->audio.get();
        sound_->onClipLength = [audio](const std::string& clip, double seconds) {
            audio->setClipLength(clip, seconds);
        };
    }
    world.setService<BattleFeed>(&hooks->battle);
    battle_.reset();
    return hooks;
}

void GameView::render(World& world) {
    if (!sceneRenderer_ || !uiRenderer_) return;
    gl::ResetDrawCalls();
    const glm::ivec2 drawable = drawable_;
    // The drawable may have changed size without an event reaching this world (a resize between runs).
    Screen* screen = world.service<Screen>();
    if (screen && (screen->width() != drawable.x || screen->height() != drawable.y)) syncScreen(&world);
    // Clip lengths are taught only to an Audio that plays on this view's sound, and only again
    // when the world or its count of scene loads changes.
    if (auto* audio = world.service<Audio>(); audio && sound_ && &audio->backend() == sound_) {
        if (scannedWorld_ != &world || scannedLoads_ != world.sceneLoads()) {
            learnClipLengths(world, *sound_, *audio);
            scannedWorld_ = &world;
            scannedLoads_ = world.sceneLoads();
        }
    }
    // Only the 3D scene is drawn at the resolution the game asks for, held to 1..4096 a side
    // (5000x0 becomes 4096x1); the UI and the ad keep the drawable's.
    glm::ivec2 target = drawable;
    if (screen && screen->hasRenderResolution())
        target = glm::clamp(screen->renderResolution(), glm::ivec2(1), glm::ivec2(4096));
    // Updated before the geometry is built, because both the UI options and the scene gathering
    // below read from it.
    battle_.update(world, BattleFeed::Of(world));
    ui_.clear();
    UiDrawOptions o;
    o.screen = glm::vec2(drawable);
    o.dp = dp();
    o.battle = &battle_;
    UiDrawStats ui = BuildUiGeometry(world, font_, o, ui_);
    // Cleared even when the UI hides the scene, so that no instances of an earlier frame are left
    // in the stats.
    scene_.clear();
    if (!ui.coversScreen)
        GatherScene(world, static_cast<float>(drawable.x) / static_cast<float>(drawable.y), scene_,
                    battle_.looks(world));

    // The ad on screen covers everything; its countdown changes the frame as it runs.
    adView_.silence(&world, sound_);
    adUi_.clear();
    if (const AdService* ads = world.service<AdService>(); ads && ads->adOnScreen()) {
        const AdOnScreen& ad = *ads->adOnScreen();
        // The view is given the time already run: an ad of 30 seconds with 12 left passes 18.
        BuildAdViewGeometry(ad, font_, glm::vec2(drawable), dp(), ad.length - ad.timeLeft, adUi_);
    }

    // Whatever affects the picture has to be in this hash or be followed by redraw(). The
    // renderer's lighting is not in it, so a change to lighting() alone does not redraw a still
    // screen.
    FrameHash hash;
    hash.bytes(&drawable, sizeof drawable);
    hash.bytes(&target, sizeof target);
    hash.list(ui_);
    hash.list(adUi_);
    if (!ui.coversScreen) {
        hash.bytes(&scene_.view, sizeof scene_.view);
        hash.bytes(&scene_.projection, sizeof scene_.projection);
        for (const auto& l : scene_.opaque) hash.list(l);
        for (const auto& l : scene_.faded) hash.list(l);
        hash.list(scene_.shadows);
        hash.list(scene_.particles);
    }
    // 0 in shownHash_ means that the screen must be drawn again, so no real frame may hash to it.
    if (hash.h == 0) hash.h = 1;
    if (hash.h == shownHash_ && frame_->fbo()) {
        ++stillFrames_;
        // The other figures stay those of the frame last drawn, which is still the one on the
        // screen.
        stats_.drawCalls = 0;
        stats_.unchanged = true;
        return;
    }
    stillFrames_ = 0;
    if (!frame_->ensure(drawable, false)) return;
    if (ui.coversScreen) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, frame_->fbo());
        gl::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        sceneRenderer_->render(scene_, target);
        sceneRenderer_->present(frame_->fbo(), drawable);
    }
    uiRenderer_->draw(ui_, frame_->fbo(), drawable);
    if (!adUi_.empty()) uiRenderer_->draw(adUi_, frame_->fbo(), drawable);
    // Stored only once the frame is drawn: had ensure() failed above, the next render() would not
    // take this picture for one already shown.
    shownHash_ = hash.h;
    stats_ = FrameStats{};
    stats_.sceneHidden = ui.coversScreen;
    stats_.drawCalls = gl::DrawCalls();
    stats_.instances = scene_.instanceCount();
    stats_.particles = scene_.particles.size();
    stats_.shadows = scene_.shadows.size();
    stats_.uiVertices = ui_.size();
    stats_.looks = scene_.looks;
    stats_.widgets = ui.widgets;
    stats_.labels = ui.labels;
    stats_.sceneSize = sceneRenderer_->targetSize();
    stats_.screenSize = drawable;
}

// Relies on the stats of the last render(): a skipped frame sets unchanged, and a drawn one starts
// from fresh stats that clear it.
bool GameView::present() {
    if (!frame_ || !frame_->fbo() || stats_.unchanged) return false;
    frame_->blitTo(0, drawable_);
    return true;
}

// Reads the off-screen frame, not the window, so it also works after a skipped frame or before
// present().
bool GameView::readPixels(std::vector<uint8_t>& rgba, glm::ivec2& size) const {
    if (!frame_ || !frame_->fbo()) return false;
    size = frame_->size();
    std::vector<uint8_t> raw(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
    gl::BindFramebuffer(GL_FRAMEBUFFER, frame_->fbo());
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (gl::GetError() != GL_NO_ERROR) return false;
    // OpenGL's rows run bottom-up.
    rgba.resize(raw.size());
    // Rows are packed without padding, 4 bytes a pixel. With 4 rows, output row 0 is copied from
    // raw row 3 and row 3 from raw row 0.
    const size_t row = static_cast<size_t>(size.x) * 4;
    for (int y = 0; y < size.y; ++y)
        std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(size.y - 1 - y) * row), row,
                    rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
    // Blending leaves coverage in the alpha channel; a screenshot is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool GameView::writePng(const std::string& path, std::string& error) const {
    std::vector<uint8_t> rgba;
    glm::ivec2 size;
    if (!readPixels(rgba, size)) {
        error = "cannot read the frame back from OpenGL";
        return false;
    }
    // stb expects the top row first, which is the order readPixels() leaves; it returns 0 on
    // failure.
    if (!stbi_write_png(path.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) {
        error = "cannot write the PNG " + path;
        return false;
    }
    return true;
}

}  // namespace lh
