/*
 * Checks that the screen and world drawing orders follow changes to a scene. Every row starts from
 * the same small scene, whose orders are read once before the change. The change is applied, a
 * frame runs, and both orders are compared by object name, twice in a row. The early reading
 * matters: an order kept from it would be stale afterwards and fail the comparison.
 */
#include "TestRuntime.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Scene.h"
#include "platform/Ui.h"

namespace moonbrew
{
namespace
{

using test::TestRuntime;
using Names = std::vector<std::string>;

// Keeps the sequence of the list, since the order is what the tests compare.
Names NamesOf(const std::vector<SceneObject*>& objects)
{
    Names names;
    for (const SceneObject* o : objects)
        names.push_back(o->name);
    return names;
}

// Two canvases with a few elements, and three pictures in the world: the
// orders are read once, the scene is changed, and they are read again.
void Build(Scene& s)
{
    SceneObject& hud = s.Create("Hud");
    hud.Add<Canvas>().sortOrder = 0;
    s.Create("Bar", &hud).Add<Image>(Sprite{}, Vec2{10, 10});
    // Has no component, yet it is expected in the screen order like its siblings.
    s.Create("Spacer", &hud);
    SceneObject& popup = s.Create("Popup");
    popup.Add<Canvas>().sortOrder = 1;
    s.Create("Card", &popup).Add<Image>(Sprite{}, Vec2{10, 10});

    // Larger z is drawn first, so Hill at 5 precedes the two at 2. Tree and Bush tie on purpose
    // and fall back to the order they were created in.
    for (const auto& [name, z] : {std::pair{"Hill", 5.0f}, std::pair{"Tree", 2.0f}, std::pair{"Bush", 2.0f}})
    {
        SceneObject& o = s.Create(name);
        o.localPosition = {0, 0, z};
        o.Add<Image>(Sprite{}, Vec2{1, 1});
    }
}

// Dereferences the result unchecked, so use it just for names known to be in the scene.
SceneObject& Find(Scene& s, const char* name)
{
    return *s.FindByName(name);
}

struct ChangeCase
{
    const char* name;
    std::function<void(Scene&)> change;
    Names screen;
    Names world;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

const Names kScreen{"Hud", "Bar", "Spacer", "Popup", "Card"};
const Names kWorld{"Hill", "Tree", "Bush"};

class DrawOrderChangeTest : public ::testing::TestWithParam<ChangeCase>
{
};

TEST_P(DrawOrderChangeTest, OrderFollowsEveryChangeOfTheScene)
{
    const ChangeCase& c = GetParam();
    TestRuntime rt;
    Scene& s = rt.Boot(Build);
    // ASSERT stops here if the starting orders are wrong, as the comparison after the change would
    // then mean nothing.
    ASSERT_EQ(NamesOf(s.ScreenDrawOrder()), kScreen);
    ASSERT_EQ(NamesOf(s.WorldDrawOrder()), kWorld);

    c.change(s);
    rt.Frame(); // destruction waits for the end of a frame

    EXPECT_EQ(NamesOf(s.ScreenDrawOrder()), c.screen);
    EXPECT_EQ(NamesOf(s.WorldDrawOrder()), c.world);
    // And the same when read again without a change.
    EXPECT_EQ(NamesOf(s.ScreenDrawOrder()), c.screen);
    EXPECT_EQ(NamesOf(s.WorldDrawOrder()), c.world);
}

// Examples of the rules: sort order 2 puts Hud behind Popup's 1 in the list, a reparented Bar
// becomes the last child of Popup, and order 3 draws Tree after Bush at equal depth.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawOrderChangeTest,
    ::testing::Values(
        ChangeCase{"NothingChanges", [](Scene&) {}, kScreen, kWorld},
        ChangeCase{"CanvasSortOrderChanges", [](Scene& s) { Find(s, "Hud").Get<Canvas>()->sortOrder = 2; },
                   Names{"Popup", "Card", "Hud", "Bar", "Spacer"}, kWorld},
        ChangeCase{"ElementWithoutComponentsGoesInactive",
                   [](Scene& s) { Find(s, "Spacer").SetActive(false); }, Names{"Hud", "Bar", "Popup", "Card"},
                   kWorld},
        ChangeCase{"ElementMovesToTheOtherCanvas",
                   [](Scene& s) { Find(s, "Bar").SetParent(&Find(s, "Popup")); },
                   Names{"Hud", "Spacer", "Popup", "Card", "Bar"}, kWorld},
        ChangeCase{"ElementIsCreated", [](Scene& s) { s.Create("Badge", &Find(s, "Hud")); },
                   Names{"Hud", "Bar", "Spacer", "Badge", "Popup", "Card"}, kWorld},
        ChangeCase{"PictureComesNearer", [](Scene& s) { Find(s, "Hill").localPosition.z = 1.0f; }, kScreen,
                   Names{"Tree", "Bush", "Hill"}},
        ChangeCase{"ParentMovesAPictureAway",
                   [](Scene& s)
                   {
                       SceneObject& far = s.Create("Far");
                       far.localPosition = {0, 0, 10};
                       // With false, Bush keeps its local z of 2 under the new parent, so its
                       // depth is 10 + 2 = 12 and it passes Hill at 5.
                       Find(s, "Bush").SetParent(&far, false);
                   },
                   kScreen, Names{"Bush", "Hill", "Tree"}},
        ChangeCase{"OrderAmongEqualDepthsChanges", [](Scene& s) { Find(s, "Tree").Get<Image>()->order = 3; },
                   kScreen, Names{"Hill", "Bush", "Tree"}},
        ChangeCase{"PictureIsDisabled", [](Scene& s) { Find(s, "Tree").Get<Image>()->SetEnabled(false); },
                   kScreen, Names{"Hill", "Bush"}},
        ChangeCase{"PictureIsDestroyed",
                   [](Scene& s)
                   {
                       // One object from the world and one from a canvas, so a single frame must
                       // update both orders.
                       s.Destroy(Find(s, "Hill"));
                       s.Destroy(Find(s, "Card"));
                   },
                   Names{"Hud", "Bar", "Spacer", "Popup"}, Names{"Tree", "Bush"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace moonbrew
