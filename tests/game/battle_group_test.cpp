// A group of enemies kept as one member and a count: its clone fills with whole enemies in their ranks,
// each made from the template's untouched member and woken in the order they stand; the template and a
// copy of a filled group never fill.
#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "engine/world.h"
#include "game/battle/enemy.h"
#include "game/battle/enemy_group.h"
#include "game/battle/spawn.h"
#include "game/game.h"
#include "platform/animation/animator.h"
#include "platform/navigation/nav_components.h"
#include "platform/physics/volume.h"

namespace battle_test {

using namespace lh;

namespace {

// Notes, for every member, its creation and enable steps and how many members its group held then.
struct Step {
    std::string member;
    const char* step;
    size_t groupSize;
};
std::vector<Step> g_steps;

class StepRecorder : public Component {
    LH_COMPONENT(StepRecorder)
public:
    void OnCreate() override { note("create"); }
    void OnEnable() override { note("enable"); }

private:
    void note(const char* step) {
        const GameObject* group = gameObject().parent();
        g_steps.push_back({gameObject().name, step, group ? group->children().size() : 0});
    }
};

class GroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameClasses();
        g_steps.clear();
    }

    // A group template of `count` as the default scene writes one: the group and its one member, an enemy
    // of level 2 with 10 health, its agent, hit volume and animated body.
    GameObject& groupTemplate(int count, int perRank, double spacing, bool centreRanks) {
        GameObject& t = w.createObject("Enemy07", nullptr, true);
        auto* g = t.AddComponent<EnemyGroup>();
        g->count = count;
        g->perRank = perRank;
        g->spacing = spacing;
        g->centreRanks = centreRanks;
        GameObject& m = w.createObject("Enemy1", &t);
        auto* e = m.AddComponent<Enemy>();
        e->_health = 10;
        e->level = 2;
        e->_enemyMaterial = {"normal", "flash"};
        e->_agent = m.AddComponent<NavMeshAgent>();
        m.AddComponent<BoxVolume>();
        m.AddComponent<StepRecorder>();
        GameObject& body = w.createObject("Body", &m);
        auto* anim = body.AddComponent<Animator>();
        anim->SetEnabled(false);
        e->_animator = anim;
        e->_bodyRenderer = body.AddComponent<Renderer>();
        return t;
    }

    World w;
};

}  // namespace

TEST_F(GroupTest, AClonedGroupFillsWithWholeEnemiesInItsRanks) {
    struct Case {
        const char* what;
        int count, perRank;
        double spacing;
        bool centreRanks;
        std::vector<glm::vec2> places;  // x and z of each member, in order
    };
    const Case cases[] = {
        {"one", 1, 5, 1.1, true, {{0, 0}}},
        {"a full rank and two centred behind it, the ranks centred",
         7,
         5,
         1.1,
         true,
         {{-2.2f, -0.55f},
          {-1.1f, -0.55f},
          {0, -0.55f},
          {1.1f, -0.55f},
          {2.2f, -0.55f},
          {-0.55f, 0.55f},
          {0.55f, 0.55f}}},
        {"the director's: the first rank on the point, the rest behind",
         5,
         3,
         1.3,
         false,
         {{-1.3f, 0}, {0, 0}, {1.3f, 0}, {-0.65f, 1.3f}, {0.65f, 1.3f}}},
        {"three ranks of one", 3, 1, 2.0, true, {{0, -2}, {0, 0}, {0, 2}}},
    };
    const glm::vec3 point{4.0f, 0.0f, 30.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& templ = groupTemplate(c.count, c.perRank, c.spacing, c.centreRanks);
        GameObject& clone = w.Instantiate(templ, point);
        ASSERT_EQ(clone.children().size(), c.places.size());
        std::vector<Enemy*> members = EnemiesOf(clone);
        ASSERT_EQ(members.size(), c.places.size());
        for (size_t i = 0; i < members.size(); ++i) {
            SCOPED_TRACE("member " + std::to_string(i));
            const Enemy& e = *members[i];
            GameObject& o = e.gameObject();
            EXPECT_EQ(o.parent(), &clone);
            EXPECT_EQ(o.name, "Enemy" + std::to_string(i + 1));
            EXPECT_TRUE(o.activeInHierarchy());
            // Its own agent, hit volume, body and look, not the first member's.
            EXPECT_EQ(e._agent.get(), o.GetComponent<NavMeshAgent>());
            ASSERT_NE(o.GetComponent<BoxVolume>(), nullptr);
            ASSERT_EQ(o.children().size(), 1u);
            EXPECT_EQ(&e._animator->gameObject(), o.child(0));
            EXPECT_EQ(&e._bodyRenderer->gameObject(), o.child(0));
            EXPECT_FALSE(e._animator->enabled());  // switched on by the enemy a moment after it appears
            // Created once, from the template's settings: level 2 triples the health once.
            EXPECT_EQ(e._health, 30);
            EXPECT_EQ(e.fullHealth, 30);
            EXPECT_EQ(o.transform().localPosition, glm::vec3(c.places[i].x, 0.0f, c.places[i].y));
            EXPECT_EQ(o.transform().position(), point + o.transform().localPosition);
        }
        // Each member is created with the whole group already made, then enabled, the first first.
        ASSERT_EQ(g_steps.size(), 2 * members.size());
        for (size_t i = 0; i < members.size(); ++i) {
            const std::string name = "Enemy" + std::to_string(i + 1);
            EXPECT_EQ(g_steps[2 * i].member, name);
            EXPECT_STREQ(g_steps[2 * i].step, "create");
            EXPECT_EQ(g_steps[2 * i].groupSize, members.size());
            EXPECT_EQ(g_steps[2 * i + 1].member, name);
            EXPECT_STREQ(g_steps[2 * i + 1].step, "enable");
        }
        g_steps.clear();

        // The template keeps its one member, untouched, and a copy of the filled group brings the same.
        ASSERT_EQ(templ.children().size(), 1u);
        EXPECT_EQ(templ.child(0)->GetComponent<Enemy>()->_health, 10);
        EXPECT_FALSE(templ.GetComponent<EnemyGroup>()->filled);
        GameObject& again = w.Instantiate(templ, point);
        EXPECT_EQ(again.children().size(), c.places.size());
        GameObject& copy = w.Instantiate(clone, point);
        EXPECT_EQ(copy.children().size(), c.places.size());
        g_steps.clear();
    }
}

TEST_F(GroupTest, AGroupWhoseMemberIsHeldInactiveFillsWithInactiveMembers) {
    GameObject& templ = groupTemplate(4, 5, 1.1, true);
    templ.child(0)->SetActive(false);
    GameObject& clone = w.Instantiate(templ, {0, 0, 0});
    ASSERT_EQ(clone.children().size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(clone.child(i)->activeSelf()) << i;
    EXPECT_TRUE(g_steps.empty());
    clone.child(2)->SetActive(true);
    EXPECT_EQ(clone.child(2)->GetComponent<Enemy>()->_health, 30);
}

TEST_F(GroupTest, ACountMadeInCodeOutsideItsRangeIsTakenAsTheNearestInIt) {
    const std::pair<int, size_t> cases[] = {
        {0, 1}, {-4, 1}, {EnemyGroup::kMaxCount + 1, EnemyGroup::kMaxCount}};
    for (const auto& [count, members] : cases) {
        GameObject& clone = w.Instantiate(groupTemplate(count, 0, 1.1, true), {0, 0, 0});
        EXPECT_EQ(clone.children().size(), members) << count;
    }
}

}  // namespace battle_test
