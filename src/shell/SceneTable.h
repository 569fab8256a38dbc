#pragma once

namespace moonbrew::scenes
{

// The scene table: every scene by its build index.
inline constexpr int kIntro = 0;        // videoScript
inline constexpr int kMenu = 1;         // GameControllerMenuScene
inline constexpr int kJourney = 2;      // GameController
inline constexpr int kLab = 3;          // GameControllerCraftingScene2
inline constexpr int kAchievements = 4; // achievements_Script
inline constexpr int kShop = 5;         // GameControllerShopScene
// The first-generation lab: built and loadable by its index, never reached
// by the game's own scene changes.
inline constexpr int kFirstLab = 6;

} // namespace moonbrew::scenes
