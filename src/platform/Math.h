#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace moonbrew
{

// World units: the camera shows 10 units top to bottom; y points up. Screen
// elements use logical canvas pixels (1280 x 720) with y pointing down.
struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;

    // Component-wise product, used for scales.
    Vec3 Scaled(Vec3 s) const { return {x * s.x, y * s.y, z * s.z}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec2 XY() const { return {x, y}; }
};

inline float Distance(Vec3 a, Vec3 b)
{
    return (a - b).Length();
}

// A colour as four floats, each 0 to 1.
struct Color
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

inline float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Linear interpolation with the factor clamped to 0..1.
inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * Clamp01(t);
}

// A float truncated toward zero into an integer type, always defined: NaN
// gives 0 and values beyond the type's range give its ends (a bare cast of
// those is undefined behaviour).
template <typename Int> Int TruncateTo(double v)
{
    if (std::isnan(v))
        return 0;
    // The ends as doubles: the lower one is exact (a power of two), and every
    // double at or above the upper one is at or above 2^63 or 2^31.
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double high = -low;
    if (v <= low)
        return std::numeric_limits<Int>::min();
    if (v >= high)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

// Adds to a lifetime total, which stops at the largest 32-bit value instead of
// wrapping round to a negative one.
inline std::int32_t SaturatingAdd(std::int32_t total, std::int64_t amount)
{
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    const std::int64_t sum = static_cast<std::int64_t>(total) + std::clamp(amount, low, high);
    return static_cast<std::int32_t>(std::clamp(sum, low, high));
}

} // namespace moonbrew
