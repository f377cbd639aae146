#include "app/script_queries.h"

#include "app/scene_setup.h"
#include "platform/clock/clock.h"
#include "scene/json_path.h"
#include "scene/scene_dump.h"
#include "scene/scene_file.h"

namespace lh {

namespace {

// The context of a dump, filled only for `section` ("" for all of it): a query need not read the store.
DumpContext ContextOf(AppHost& app, const World& w, const std::string& section) {
    auto wants = [&section](const char* s) { return section.empty() || section == s; };
    DumpContext ctx = DumpContext::FromWorld(w);
    if (wants("clock")) ctx.clock = formatIso(app.clock().now());
    if (wants("store")) ctx.store = app.store().entries();
    if (wants("log"))
        for (const LogLine& l : app.log().lines()) ctx.log.push_back(l.text);
    if (wants("analytics"))
        for (const auto& e : app.analyticsSeen) ctx.analytics.push_back(e);
    return ctx;
}

nlohmann::ordered_json DumpApp(AppHost& app) {
    if (World* w = app.world()) {
        DumpContext ctx = ContextOf(app, *w, "");
        ctx.platform = PlatformState(*w);
        return DumpState(*w, ctx);
    }
    World empty;  // between app runs: the store and the clock, with no scene
    return DumpState(empty, ContextOf(app, empty, ""));
}

// The value at one path of the live state, building only the part of the dump it reads.
DumpJson ValueAt(AppHost& app, const std::string& path, std::string& error) {
    const std::string section = DumpSectionOf(path);
    if (World* w = app.world()) {
        DumpContext ctx = ContextOf(app, *w, section);
        if (section.empty() || section == "platform") ctx.platform = PlatformState(*w);
        return DumpAt(*w, ctx, path, error);
    }
    World empty;
    return DumpAt(empty, ContextOf(app, empty, section), path, error);
}

}  // namespace

ScriptRunner::StateQueries ScriptQueries() {
    ScriptRunner::StateQueries q;
    q.dump = DumpApp;
    q.at = ValueAt;
    q.literal = [](const std::string& text, std::string& error) {
        LiteralParse p = ParseLiteral(text);
        error = p.error;
        return p.value;
    };
    q.compare = [](const nlohmann::ordered_json& actual, const std::string& op,
                   const nlohmann::ordered_json& expected) {
        auto o = ParseCompareOp(op);
        return o && Compare(actual, *o, expected);
    };
    q.scene = [](const std::filesystem::path& file, std::string& error) -> AppHost::SceneBuilder {
        auto scene = GameScene::Load(ResolveScenePath(file.string()), error);
        if (!scene) return {};
        return [scene](World& w, int index) { scene->build(w, index); };
    };
    q.assetsDir = [] { return FindDefaultScene().parent_path(); };
    return q;
}

}  // namespace lh
