#pragma once

#include <array>
#include <string_view>

namespace moonbrew::tags
{

// Object tags, compared by exact equality.
inline constexpr std::string_view kDanger = "danger";       // a hazard: contact ends the run
inline constexpr std::string_view kNotDanger = "notdanger"; // a hazard made harmless by a potion
inline constexpr std::string_view kBerry = "berry";
inline constexpr std::string_view kSkyLimit = "skyLimit";
inline constexpr std::string_view kGameController = "GameController";
inline constexpr std::string_view kCauldron = "cauldron";             // the lab's cauldron, taking drops
inline constexpr std::string_view kCauldronHidden = "cauldronhidden"; // the cauldron while it takes none
inline constexpr std::array<std::string_view, 3> kHandHolder = {"handholder1", "handholder2", "handholder3"};

} // namespace moonbrew::tags
