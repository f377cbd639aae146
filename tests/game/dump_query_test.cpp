// Reading one path of the live state gives what the whole dump shows at that path, on the default scene in
// the middle of a battle: every object, class, count, class-wide value, saved key and analytics event, and
// objects named by their ids, which stay with their object when older clones go.
#include "game/battle/enemy.h"
#include "game/screens_fixture.h"

namespace screens_test {

namespace {

std::string quoted(const std::string& key) {
    return DumpJson(key).dump();
}

class DumpQueryTest : public ScreensTest {
protected:
    DumpContext context() {
        DumpContext ctx = DumpContext::FromWorld(*w);
        ctx.clock = formatIso(clock.now());
        ctx.store = store.entries();
        for (const auto& e : events()) ctx.analytics.push_back(e);
        ctx.platform = {{"volume", 1}};
        return ctx;
    }
    // Every path a play is likely to write, two levels into each part of the dump.
    static std::vector<std::string> pathsOf(const DumpJson& d) {
        std::vector<std::string> paths = {"",
                                          "frame",
                                          "gameTime",
                                          "clock",
                                          "store",
                                          "statics",
                                          "counts",
                                          "countsAll",
                                          "single",
                                          "all",
                                          "objects",
                                          "platform.volume",
                                          "analytics",
                                          "log",
                                          "nothing",
                                          "nothing.deeper",
                                          "counts.NoSuchClass",
                                          "countsAll.NoSuchClass",
                                          "all.NoSuchClass",
                                          "single.NoSuchClass",
                                          R"(objects["#0"])",
                                          R"(objects["#999999"].active)",
                                          R"(statics["NoSuchClass.x"])",
                                          "statics.Spawn",
                                          "objects[0]"};
        for (const char* part : {"store", "statics", "counts", "countsAll", "single", "all", "objects"})
            for (auto it = d[part].begin(); it != d[part].end(); ++it) {
                const std::string head = std::string(part) + "[" + quoted(it.key()) + "]";
                paths.push_back(head);
                if (it->is_object())
                    for (auto f = it->begin(); f != it->end(); ++f)
                        paths.push_back(head + "[" + quoted(f.key()) + "]");
                if (it->is_array())
                    paths.insert(paths.end(), {head + "[0]", head + "[-1]", head + "[0].enabled"});
            }
        for (size_t i = 0; i < d["analytics"].size(); ++i)
            paths.push_back("analytics[" + std::to_string(i) + "].params");
        return paths;
    }
};

TEST_F(DumpQueryTest, EveryPathReadsWhatTheWholeDumpShows) {
    store.setInt(keys::kTutorialUI, 1);
    launch();
    startRun();
    frames(20 * 60);  // enemies on the lanes, some dead and gone, a clone or two numbered "#2"
    ASSERT_GT(w->FindObjectsOfType<Enemy>().size(), 1u);
    DumpContext ctx = context();
    const DumpJson whole = DumpState(*w, ctx);
    ASSERT_FALSE(whole["analytics"].empty());
    const std::vector<std::string> paths = pathsOf(whole);
    ASSERT_GT(paths.size(), 1000u);
    for (const std::string& path : paths) {
        std::string error;
        DumpJson one = DumpAt(*w, ctx, path, error);
        ASSERT_EQ(error, "") << path;
        JsonLookup fromWhole = JsonAt(whole, path);
        ASSERT_TRUE(fromWhole.ok()) << path;
        // ordered_json compares keys in order too: the part is built the same way as the whole.
        EXPECT_EQ(one, *fromWhole.value) << path;
    }
    std::string error;
    DumpAt(*w, ctx, "objects[", error);
    EXPECT_NE(error.find("bad path"), std::string::npos);
}

TEST_F(DumpQueryTest, AnIdKeepsNamingItsObjectWhenTheNumberedPathsShift) {
    store.setInt(keys::kTutorialUI, 1);
    launch();
    startRun();
    // Two clones of the same path, then the older one goes: the younger takes its path, never its id.
    GameObject* older = nullptr;
    GameObject* younger = nullptr;
    for (int i = 0; i < 60 * 60 && !younger; ++i) {
        frames(1);
        for (const ObjectPath& p : ObjectPaths(*w)) {
            const std::string& s = p.path;
            if (s.size() > 2 && s.compare(s.size() - 2, 2, "#2") == 0 && p.object->GetComponent<Enemy>()) {
                younger = p.object;
                older = FindObjectByPath(*w, s.substr(0, s.size() - 2));
                break;
            }
        }
    }
    ASSERT_NE(younger, nullptr) << "no two enemies of one name came";
    ASSERT_NE(older, nullptr);
    const long long id = younger->serial(), olderId = older->serial();
    const std::string olderPath = younger->name;  // a root clone: its path is its name
    ASSERT_EQ(FindObjectByPath(*w, olderPath), older);
    EXPECT_NE(olderId, id);
    const std::string byId = "objects[\"#" + std::to_string(id) + "\"]";
    std::string error;
    EXPECT_EQ(DumpAt(*w, context(), byId + ".id", error), id);
    w->Destroy(*older);
    frames(1);
    EXPECT_EQ(FindObjectByPath(*w, olderPath), younger);  // the path moved to the younger clone
    EXPECT_EQ(FindObjectByPath(*w, "#" + std::to_string(id)), younger);
    EXPECT_EQ(DumpAt(*w, context(), byId + ".id", error), id);
    EXPECT_TRUE(DumpAt(*w, context(), "objects[\"#" + std::to_string(olderId) + "\"]", error).is_null());
    EXPECT_EQ(error, "");
}

}  // namespace

}  // namespace screens_test
