// The generator reads its scene as the game does before writing it: both generated scenes pass, and a
// misspelt class or field, at the top of a component or inside a list's record, is refused at its JSON path.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenegen/battle.h"
#include "scenegen/default_scene.h"
#include "scenegen/scene_check.h"

using namespace lh::scenegen;

namespace {

// The JSON pointers of every component in the scene, in file order.
void CollectComponents(const json& node, const std::string& ptr, std::vector<std::string>& out) {
    if (node.is_object()) {
        for (const auto& [key, value] : node.items()) {
            if (key == "components" && value.is_array())
                for (size_t i = 0; i < value.size(); ++i)
                    out.push_back(ptr + "/components/" + std::to_string(i));
            CollectComponents(value, ptr + "/" + key, out);
        }
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i)
            CollectComponents(node[i], ptr + "/" + std::to_string(i), out);
    }
}

// Renames `key` of `record` to key + "x", keeping its value.
std::string Misspell(json& record, const std::string& key) {
    const std::string wrong = key + "x";
    record[wrong] = record[key];
    record.erase(key);
    return wrong;
}

struct Case {
    const char* what;
    // Misspells one name in the scene; returns the JSON pointer the check must name, "" when it found
    // nothing to misspell.
    std::function<std::string(json& scene, const std::vector<std::string>& components)> misspell;
    const char* says;
};

const Case kCases[] = {
    {"a component's class",
     [](json& scene, const std::vector<std::string>& components) {
         json& c = scene[json::json_pointer(components.front())];
         c["class"] = c["class"].get<std::string>() + "x";
         return components.front() + "/class";
     },
     "unknown component class"},
    {"a component's field",
     [](json& scene, const std::vector<std::string>& components) -> std::string {
         for (const std::string& ptr : components) {
             json& fields = scene[json::json_pointer(ptr)]["fields"];
             if (!fields.is_object() || fields.empty()) continue;
             return ptr + "/fields/" + Misspell(fields, fields.begin().key());
         }
         return "";
     },
     "unknown field"},
    {"a field of a record in a list",
     [](json& scene, const std::vector<std::string>& components) -> std::string {
         for (const std::string& ptr : components) {
             json& fields = scene[json::json_pointer(ptr)]["fields"];
             if (!fields.is_object()) continue;
             for (auto& [name, value] : fields.items())
                 if (value.is_array() && !value.empty() && value[0].is_object() && !value[0].empty())
                     return ptr + "/fields/" + name + "/0/" + Misspell(value[0], value[0].begin().key());
         }
         return "";
     },
     "unknown field"},
};

TEST(ScenegenCheck, TheGeneratedScenesPass) {
    EXPECT_EQ(CheckSceneText(DefaultSceneText()), "");
    EXPECT_EQ(CheckSceneText(DirectorSceneText()), "");
}

TEST(ScenegenCheck, AMisspeltNameIsRefusedAtItsPath) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        json scene = json::parse(DefaultSceneText());
        std::vector<std::string> components;
        CollectComponents(scene, "", components);
        ASSERT_FALSE(components.empty());
        const std::string ptr = c.misspell(scene, components);
        ASSERT_FALSE(ptr.empty()) << "the scene has nothing to misspell";
        const std::string problem = CheckSceneText(SceneText(scene));
        EXPECT_NE(problem.find(ptr + ": "), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
}

}  // namespace
