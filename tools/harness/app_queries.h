// The state queries a ScriptRunner needs, for the tools that run scripts on an AppHost of their own (the
// script fuzzer, the soak): the dump with the app's store, clock and log, path lookups and comparisons,
// as `lanehold run` answers them (without the platform part of the dump).
#pragma once

#include "app/app_host.h"
#include "app/script_runner.h"
#include "platform/clock/clock.h"
#include "scene/json_path.h"
#include "scene/scene_dump.h"

namespace lh::harness {

inline ScriptRunner::StateQueries AppQueries() {
    ScriptRunner::StateQueries q;
    q.dump = [](AppHost& app) {
        World empty;
        const World& w = app.world() ? *app.world() : empty;
        DumpContext ctx = DumpContext::FromWorld(w);
        ctx.clock = formatIso(app.clock().now());
        ctx.store = app.store().entries();
        for (const LogLine& l : app.log().lines()) ctx.log.push_back(l.text);
        return DumpState(w, ctx);
    };
    q.at = [](const nlohmann::json& root, const std::string& path, std::string& error) {
        JsonLookup r = JsonAt(root, path);
        if (!r.ok()) {
            error = r.error;
            return nlohmann::json();
        }
        return *r.value;
    };
    q.literal = [](const std::string& text, std::string& error) {
        LiteralParse p = ParseLiteral(text);
        error = p.error;
        return p.value;
    };
    q.compare = [](const nlohmann::json& actual, const std::string& op, const nlohmann::json& expected) {
        auto o = ParseCompareOp(op);
        return o && Compare(actual, *o, expected);
    };
    return q;
}

}  // namespace lh::harness
