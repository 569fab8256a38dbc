// The panels of every scene, as a player sees them: what a panel holds lies inside the frame its picture
// draws a little in from its rim.

#include "GameTestSupport.h"
#include "shell/SceneTable.h"

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace moonbrew
{
namespace
{

using test::GameTest;

// The frame each panel picture draws, in the picture's own units: its size, and the frame's left, top,
// right and bottom.
struct FrameArt
{
    Vec2 size;
    float left, top, right, bottom;
};

const std::map<std::string, FrameArt> kFrames = {
    {"panel_small", {{560, 360}, 34, 30, 526, 316}},
    {"panel_large", {{900, 560}, 34, 30, 866, 516}},
    {"panel_tall", {{360, 600}, 34, 30, 326, 556}},
};

struct PanelCase
{
    const char* name;
    int scene;
    const char* panel;
    std::set<std::string> onTheRim; // close buttons on a corner, banners over the top, on purpose
};

class PanelLayoutTest : public GameTest, public ::testing::WithParamInterface<PanelCase>
{
};

// Pictures and controls lie wholly inside the frame; a text's letters, top to bottom (its box may be wider
// than the words it holds, and its letters rise and fall about four tenths of its size from its middle).
TEST_P(PanelLayoutTest, WhatThePanelHoldsLiesInsideItsFrame)
{
    const PanelCase& c = GetParam();
    Start(c.scene);
    SceneObject& panel = Find(c.panel);
    const Image& picture = *panel.Get<Image>();
    const FrameArt& art = kFrames.at(picture.sprite.name);
    const Vec2 scale = {picture.size.x / art.size.x, picture.size.y / art.size.y};
    const float left = art.left * scale.x - picture.size.x / 2;
    const float right = art.right * scale.x - picture.size.x / 2;
    const float top = art.top * scale.y - picture.size.y / 2;
    const float bottom = art.bottom * scale.y - picture.size.y / 2;
    for (SceneObject* part : panel.Children())
    {
        if (c.onTheRim.count(part->name))
            continue;
        SCOPED_TRACE(part->name);
        const Vec3 at = part->localPosition;
        if (const Label* label = part->Get<Label>(); label && !part->Get<Image>())
        {
            EXPECT_GE(at.y - label->fontSize * 0.4f, top);
            EXPECT_LE(at.y + label->fontSize * 0.4f, bottom);
        }
        else if (const Image* image = part->Get<Image>(); image && image->color.a > 0)
        {
            EXPECT_GE(at.x - image->size.x / 2, left);
            EXPECT_LE(at.x + image->size.x / 2, right);
            EXPECT_GE(at.y - image->size.y / 2, top);
            EXPECT_LE(at.y + image->size.y / 2, bottom);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, PanelLayoutTest,
    ::testing::Values(PanelCase{"MenuInformation", scenes::kMenu, "Information", {"CloseInfoButton"}},
                      PanelCase{"MenuSettings", scenes::kMenu, "Settings", {"CloseSettingsButton"}},
                      PanelCase{"MenuLeave", scenes::kMenu, "LeaveQuestion", {}},
                      PanelCase{"GameOver", scenes::kJourney, "GameOverContent", {"NewBestBanner"}},
                      PanelCase{"Reward", scenes::kJourney, "RewardContent", {}},
                      PanelCase{"Pause", scenes::kJourney, "PauseContent", {}},
                      PanelCase{"LabProduct", scenes::kLab, "ProductPanel", {}},
                      PanelCase{"LabHint", scenes::kLab, "InformationOverlay", {"CloseHintButton"}},
                      PanelCase{"LabHolders", scenes::kLab, "PotionPickingBox", {"PickCloseButton"}},
                      PanelCase{"ShopGreeting", scenes::kShop, "GreetingPanel", {}},
                      PanelCase{"FirstLabStock", scenes::kFirstLab, "InventoryPanel", {}},
                      PanelCase{"FirstLabProduct", scenes::kFirstLab, "ProductPanel", {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace moonbrew
