#pragma once

#include <string>

namespace moonbrew
{

// A picture, named after its file in assets/art without the extension. The
// handle is just the name: the renderer loads and caches the pixels, so a
// scene built headless never touches the files.
struct Sprite
{
    std::string name;

    explicit operator bool() const { return !name.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

} // namespace moonbrew
