#pragma once

#include <array>
#include <string_view>

namespace moonbrew::keys
{

// Every key of the saved state. Integers are 32-bit, the best score a float.
inline constexpr std::string_view kSavedInventory = "savedInventory";     // string: the inventory string
inline constexpr std::string_view kTotalBerries = "totalBerries";         // int: berries collected or granted
inline constexpr std::string_view kTotalRareBerries = "totalRareBerries"; // int: rare berries (4, 5)
inline constexpr std::string_view kTotalDistance = "totalDistance";       // int: metres flown, lifetime
inline constexpr std::string_view kTotalPlays = "totalPlays";             // int: runs started
inline constexpr std::string_view kBestScore = "bestScore";               // float: best run, in metres
inline constexpr std::string_view kTotalDrinks = "totalDrinks";           // int: potions drunk
inline constexpr std::string_view kTotalAdsWatched =
    "totalAdsWatched"; // int: rewarded ads watched to the end
inline constexpr std::array<std::string_view, 3> kHolder = {"handholder1", "handholder2", "handholder3"};
inline constexpr std::array<std::string_view, 3> kHolderDuration = {
    "handholder1duration", "handholder2duration", "handholder3duration"};
inline constexpr std::string_view kPotionString = "potionString"; // string: five "0"/"1" discovery flags
inline constexpr std::string_view kPotionsMadeString =
    "potionsMadeString";                                         // string: written "00000" by the lab
inline constexpr std::string_view kGameHints = "gameHints";      // int: 1 show the lab's hints, 0 not
inline constexpr std::string_view kGameMusic = "gameMusic";      // int: the menu's music toggle
inline constexpr std::string_view kInfoRead = "infoRead";        // int: 1 once the information was opened
inline constexpr std::string_view kIsResetDone = "isResetDone6"; // int: 1 after the one-time wipe
// string: the store's transaction ids of the purchases already delivered, separated by spaces, so that a
// purchase the store reports again (the game ended before it could answer) is not delivered twice.
inline constexpr std::string_view kDeliveredPurchases = "deliveredPurchases";
// string: the codes of the ingredients lying in the lab's cauldron, in drop
// order, so that a game ended with a full cauldron gives them back next time
inline constexpr std::string_view kCauldronIngredients = "cauldronIngredients";
// string: the item code of the product shown in the lab's product box, from
// the end of its brew until it is taken or thrown away ("" when none), so that
// a game ended meanwhile offers it again next time
inline constexpr std::string_view kCauldronProduct = "cauldronProduct";
// What the lab's grimoire remembers; a store without them starts an empty book.
// string: the table recipes brewed, newest first, each once, as recipe codes
// joined by ","
inline constexpr std::string_view kGrimoireRecipes = "grimoireRecipes";
// string: five digits, digit k the number of ingredients of potion 10 + k's
// hint recipe revealed so far, from its first
inline constexpr std::string_view kGrimoireHints = "grimoireHints";
// string: six "0"/"1" characters, position k for berry k + 1, "1" once the
// player has held it in the lab's stock or brewed it
inline constexpr std::string_view kGrimoireBerries = "grimoireBerries";
// string: five "0"/"1" characters, position k for potion 10 + k, "1" once the
// player has held it in the lab's stock or in a holder (brewed or bought)
inline constexpr std::string_view kGrimoirePotions = "grimoirePotions";
// int: brews since the book began; every fifth reveals a hint
inline constexpr std::string_view kGrimoireBrews = "grimoireBrews";

} // namespace moonbrew::keys
