#include "frontend/frontend.h"

#include <SDL2/SDL.h>
#include <stb/stb_image_write.h>

#include <algorithm>

#include "engine/world.h"
#include "frontend/gl.h"
#include "frontend/synth.h"
#include "frontend/ui_draw.h"
#include "game/shared/battle_feed.h"
#include "platform/ads/ad_service.h"
#include "platform/audio/audio.h"
#include "platform/screen/screen.h"

namespace lh {

namespace {

// What one app run keeps while it is hooked to the window.
struct RunHooks {
    MixerAudio* mixer = nullptr;
    std::unique_ptr<Audio> audio;
    BattleFeed battle;  // the run's service: the world goes before its hooks

    ~RunHooks() {
        mixer->onClipLength = nullptr;
        mixer->stopAll();
    }
};

// Scenes are rebuilt on every load; after each, the service learns the real length of every clip named.
void learnClipLengths(World& world, MixerAudio& mixer, Audio& audio) {
    for (AudioSource* src : world.FindObjectsOfType<AudioSource>(true))
        if (!src->clip.empty()) audio.setClipLength(src->clip, mixer.lengthOf(src->clip));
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
        size_t n = v.size();
        bytes(&n, sizeof n);
        if (n) bytes(v.data(), n * sizeof(T));
    }
};

}  // namespace

Frontend::Frontend(FrontendOptions options) : options_(std::move(options)) {}

Frontend::~Frontend() {
    mixer_.close();
    // GL objects go with the context, which the window owns: renderers first, then the window.
    sceneRenderer_.reset();
    uiRenderer_.reset();
    frame_.reset();
    window_.reset();
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Frontend::open(std::string& error) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no video: ") + SDL_GetError();
            return false;
        }
        ownsVideo_ = true;
    }
    window_ = Window::Open(options_.window, error, options_.gl);
    if (!window_) return false;
    if (!font_.build(options_.fontPath, error, 40.0f, options_.cacheDir)) return false;
    sceneRenderer_ = std::make_unique<SceneRenderer>();
    if (!sceneRenderer_->init(window_->glslVersion(), error)) return false;
    frame_ = std::make_unique<RenderTarget>();
    uiRenderer_ = std::make_unique<UiRenderer>();
    if (!uiRenderer_->init(window_->glslVersion(), font_, error)) return false;
    // A failure leaves the mixer silent: the Audio service still keeps time on it and the game plays on.
    if (options_.audio) mixer_.open(audioError_);
    lastFrameTicks_ = SDL_GetPerformanceCounter();
    return true;
}

float Frontend::dp() const {
    if (!window_) return 1.0f;
    // The layouts are drawn for the headless phone (its density at its width); the window scales that phone
    // by its short side, so that a phone turned to landscape keeps its density.
    glm::ivec2 d = window_->drawableSize();
    return Screen::kDefaultDp * static_cast<float>(std::min(d.x, d.y)) / Screen::kDefaultWidth;
}

void Frontend::syncScreen(World* world) {
    if (!world || !window_) return;
    Screen* screen = world->service<Screen>();
    if (!screen) return;
    glm::ivec2 d = window_->drawableSize();
    screen->setSize(d.x, d.y);
    screen->setDpi(dp() * Screen::kDpiPerDp);
}

std::shared_ptr<void> Frontend::attach(World& world) {
    syncScreen(&world);
    input_.reset();
    scannedWorld_ = nullptr;
    auto hooks = std::make_shared<RunHooks>();
    hooks->mixer = &mixer_;
    hooks->audio = std::make_unique<Audio>(&mixer_);
    if (Audio* installed = world.service<Audio>()) {
        hooks->audio->setVolume(installed->volume());
        installed->detach(world);
    }
    hooks->audio->attach(world);
    world.setService<BattleFeed>(&hooks->battle);
    battle_.reset();
    for (const std::string& clip : SynthClipNames()) hooks->audio->setClipLength(clip, mixer_.lengthOf(clip));
    Audio* audio = hooks->audio.get();
    mixer_.onClipLength = [audio](const std::string& clip, double seconds) { audio->setClipLength(clip, seconds); };
    return hooks;
}

void Frontend::handleEvent(const SDL_Event& e, World* world) {
    if (e.type == SDL_WINDOWEVENT && window_ && e.window.windowID == window_->id()) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                syncScreen(world);
                redraw();
                break;
            case SDL_WINDOWEVENT_EXPOSED: redraw(); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (onFocus) onFocus(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (onFocus) onFocus(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (onPause) onPause(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                if (onPause) onPause(false);
                break;
            default: break;
        }
        return;
    }
    if (e.type == SDL_APP_WILLENTERBACKGROUND && onPause) onPause(true);
    if (e.type == SDL_APP_DIDENTERFOREGROUND && onPause) onPause(false);
    if (!window_) return;
    InputBridge::Geometry g;
    g.drawable = glm::vec2(window_->drawableSize());
    g.window = glm::vec2(window_->size());
    g.dp = dp();
    if (adView_.handle(e, world, g.drawable, g.drawable / glm::max(g.window, glm::vec2(1.0f)), g.dp)) return;
    input_.handle(e, world, g);
}

bool Frontend::pumpEvents(World* world) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) open = false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE && window_ &&
            e.window.windowID == window_->id())
            open = false;
        handleEvent(e, world);
    }
    return open;
}

void Frontend::render(World& world) {
    if (!window_ || !sceneRenderer_ || !uiRenderer_) return;
    gl::ResetDrawCalls();
    // The window may have changed size without an event reaching this world (a resize between runs).
    glm::ivec2 drawable = window_->drawableSize();
    Screen* screen = world.service<Screen>();
    if (screen && (screen->width() != drawable.x || screen->height() != drawable.y)) syncScreen(&world);
    if (auto* audio = world.service<Audio>(); audio && &audio->backend() == &mixer_) {
        if (scannedWorld_ != &world || scannedLoads_ != world.sceneLoads()) {
            learnClipLengths(world, mixer_, *audio);
            scannedWorld_ = &world;
            scannedLoads_ = world.sceneLoads();
        }
    }
    glm::ivec2 target = drawable;
    if (screen && screen->hasRenderResolution()) target = glm::clamp(screen->renderResolution(), glm::ivec2(1), glm::ivec2(4096));
    battle_.update(world, BattleFeed::Of(world));
    ui_.clear();
    UiDrawOptions o;
    o.screen = glm::vec2(drawable);
    o.dp = dp();
    o.battle = &battle_;
    UiDrawStats ui = BuildUiGeometry(world, font_, o, ui_);
    scene_.clear();
    if (!ui.coversScreen)
        GatherScene(world, static_cast<float>(drawable.x) / static_cast<float>(drawable.y), scene_, battle_.looks(world));

    // The ad on screen covers everything; its countdown changes the frame as it runs.
    adView_.silence(&world, mixer_.isOpen());
    adUi_.clear();
    if (const AdService* ads = world.service<AdService>(); ads && ads->adOnScreen()) {
        const AdOnScreen& ad = *ads->adOnScreen();
        BuildAdViewGeometry(ad, font_, glm::vec2(drawable), dp(), ad.length - ad.timeLeft, adUi_);
    }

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
    if (hash.h == 0) hash.h = 1;
    if (hash.h == shownHash_ && frame_->fbo()) {
        ++stillFrames_;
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

void Frontend::present() {
    if (!window_ || !frame_ || stats_.unchanged) return;
    frame_->blitTo(0, window_->drawableSize());
    window_->swap();
}

void Frontend::waitForNextFrame() {
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const bool idle = stillFrames_ >= kStillFrames;
    const int fps = idle ? kIdleFps : Window::validFrameCap(options_.window.frameCap);
    const uint64_t budget = freq / static_cast<uint64_t>(fps);
    uint64_t now = SDL_GetPerformanceCounter();
    uint64_t due = lastFrameTicks_ + budget;
    if (idle && now < due) {
        // A still screen waits for the next event, or the idle frame, whichever comes first.
        uint64_t ms = (due - now) * 1000 / freq;
        if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
        lastFrameTicks_ = SDL_GetPerformanceCounter();
        return;
    }
    if (now < due) {
        uint64_t ms = (due - now) * 1000 / freq;
        if (ms > 1) SDL_Delay(static_cast<Uint32>(ms - 1));
        while (SDL_GetPerformanceCounter() < due) {
        }
        now = SDL_GetPerformanceCounter();
    }
    // A frame that ran long does not make the next ones rush to catch up.
    lastFrameTicks_ = now > due + budget ? now : std::max(due, lastFrameTicks_);
}

bool Frontend::readPixels(std::vector<uint8_t>& rgba, glm::ivec2& size) const {
    if (!window_ || !frame_ || !frame_->fbo()) return false;
    size = frame_->size();
    std::vector<uint8_t> raw(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
    gl::BindFramebuffer(GL_FRAMEBUFFER, frame_->fbo());
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (gl::GetError() != GL_NO_ERROR) return false;
    // OpenGL's rows run bottom-up.
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(size.x) * 4;
    for (int y = 0; y < size.y; ++y)
        std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(size.y - 1 - y) * row), row,
                    rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
    // Blending leaves coverage in the alpha channel; a screenshot is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool Frontend::writePng(const std::string& path, std::string& error) const {
    std::vector<uint8_t> rgba;
    glm::ivec2 size;
    if (!readPixels(rgba, size)) {
        error = "cannot read the frame back from OpenGL";
        return false;
    }
    if (!stbi_write_png(path.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) {
        error = "cannot write the PNG " + path;
        return false;
    }
    return true;
}

}  // namespace lh
