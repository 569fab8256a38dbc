#pragma once

#include <algorithm>
#include <cmath>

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

} // namespace moonbrew
