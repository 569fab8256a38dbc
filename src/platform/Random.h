#pragma once

#include <cstdint>
#include <random>

namespace moonbrew
{

// The game's one source of random integers. A seed makes a run repeatable.
class Random
{
public:
    explicit Random(std::uint64_t seed = std::random_device{}()) : engine(seed) {}

    void Reseed(std::uint64_t seed) { engine.seed(seed); }

    // A uniform integer from lower (included) to upper (excluded). An empty
    // range yields lower.
    int Range(int lower, int upper)
    {
        // The width in 64 bits: lower + 1 would overflow at the top of int.
        const std::int64_t width = static_cast<std::int64_t>(upper) - lower;
        if (width <= 1)
            return lower;
        // Rejection sampling on the raw engine keeps the draws identical on
        // every standard library, unlike std::uniform_int_distribution.
        const std::uint64_t span = static_cast<std::uint64_t>(width);
        const std::uint64_t limit = engine.max() - (engine.max() % span);
        std::uint64_t draw;
        do
            draw = engine();
        while (draw >= limit);
        return static_cast<int>(static_cast<std::int64_t>(lower) + static_cast<std::int64_t>(draw % span));
    }

    // A uniform float from 0 (included) to 1 (excluded), for content effects.
    float Value() { return static_cast<float>(engine() >> 40) / static_cast<float>(1ULL << 24); }

private:
    std::mt19937_64 engine;
};

} // namespace moonbrew
