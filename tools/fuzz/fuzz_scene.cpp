// Fuzz target: the scene loader on any bytes, with the game's own classes. A file either loads or is one
// LoadError whose message stays short; a file that loads builds into a world and dumps.
#include <cstdint>
#include <string_view>

#include "fuzz.h"
#include "game/game.h"
#include "platform/json_text.h"
#include "scene/scene_dump.h"
#include "scene/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (lh::RegisterGameClasses(), true);
    (void)registered;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = lh::SceneFile::Parse(text, {.source = "fuzz.json"});
    if (auto* e = std::get_if<lh::LoadError>(&parsed)) {
        FUZZ_CHECK(!e->detail.empty(), "a load error says what is wrong");
        FUZZ_CHECK(e->message().size() < 1000, "a load error's message is cut to a readable length");
        return 0;
    }
    // Building runs no game code (creation steps wait for awakePending), so any loaded file must build.
    lh::World world;
    lh::Build(world, std::get<lh::SceneFile>(parsed));
    lh::JsonText(lh::DumpState(world, lh::DumpContext::FromWorld(world)));
    return 0;
}
