#pragma once

namespace moonbrew::items
{

// Item ids: berries 1 to 6 (4 and 5 rare), harmful berries 7 to 9 that exist
// only on the journey's track, potions 10 to 14. Every test of kind uses this
// split: an id above 9 is a potion, anything below 10 a berry.
inline constexpr int kFirstPotion = 10;
inline constexpr int kLastPotion = 14;
inline constexpr int kPotionKinds = 5;
inline constexpr int kBerryKinds = 6; // the good berries 1 to 6, the only ones kept

inline bool IsPotion(int id)
{
    return id > 9;
}

inline bool IsBerry(int id)
{
    return id < 10;
}

inline bool IsRareBerry(int id)
{
    return id == 4 || id == 5;
}

// A potion id 10 to 14, as opposed to any other value.
inline bool IsPotionKind(int id)
{
    return id >= kFirstPotion && id <= kLastPotion;
}

} // namespace moonbrew::items
