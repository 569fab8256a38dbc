#pragma once

// The wall-clock seconds one piece of work takes.

#include <chrono>
#include <functional>

namespace moonbrew::bench
{

inline double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace moonbrew::bench
