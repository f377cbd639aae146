// One SDL video subsystem and one loaded GL library for the whole test run: the windows of the tests come
// and go, the driver stays. Reloading Mesa for every window would also hide its allocations from the leak
// checker's view of what is still reachable.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SdlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    }
};

[[maybe_unused]] ::testing::Environment* const g_sdl =
    ::testing::AddGlobalTestEnvironment(new SdlEnvironment);

}  // namespace
