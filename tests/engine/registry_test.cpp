// The class registry: what a class declares (its load check) and what the game sets (its execution order)
// are carried on its entry, found by name, and kept when the class is registered again.
#include "engine/registry.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/component.h"

using namespace lh;

namespace {

class Checked : public Component {
    LH_COMPONENT(Checked)
public:
    int count = 0;
    static std::string ValidateScene(const Checked& c) {
        return c.count >= 0 ? "" : "count (" + std::to_string(c.count) + ") is below zero";
    }
};

class Plain : public Component {
    LH_COMPONENT(Plain)
};

class Third : public Component {
    LH_COMPONENT(Third)
};

TEST(ClassRegistry, AClassWithValidateSceneCarriesItAsItsLoadCheck) {
    ClassRegistry r;
    r.add<Checked>();
    r.add<Plain>();

    const LoadCheck* check = r.loadCheckOf("Checked");
    ASSERT_NE(check, nullptr);
    Checked good;
    Checked bad;
    bad.count = -2;
    EXPECT_EQ((*check)(good), "");
    EXPECT_EQ((*check)(bad), "count (-2) is below zero");
    EXPECT_EQ(r.loadCheckOf("Plain"), nullptr);
    EXPECT_FALSE(r.find("Plain")->loadCheck);
    EXPECT_EQ(r.loadCheckOf("Nope"), nullptr);
}

TEST(ClassRegistry, OrderIsSetByTypeAndReportedByName) {
    ClassRegistry r;
    ClassInfo& plain = r.add<Plain>();
    r.setOrder<Checked>(-100);  // not yet registered: setting the order registers it
    r.add<Third>();
    plain.order = 7;  // the entry did not move while others were added

    EXPECT_EQ(r.orderOf("Checked"), -100);
    EXPECT_EQ(r.orderOf("Plain"), 7);
    EXPECT_EQ(r.orderOf("Third"), 0);
    EXPECT_EQ(r.orderOf("Nope"), 0);

    // Registering again returns the same entry and keeps its order and check.
    EXPECT_EQ(&r.add<Checked>(), r.find("Checked"));
    EXPECT_EQ(r.orderOf("Checked"), -100);
    EXPECT_NE(r.loadCheckOf("Checked"), nullptr);
    ASSERT_EQ(r.all().size(), 3u);
    EXPECT_EQ(r.all()[0].name, "Plain");
    EXPECT_EQ(r.all()[1].name, "Checked");
    EXPECT_EQ(r.all()[2].name, "Third");
}

}  // namespace
