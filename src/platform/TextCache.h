#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "platform/Ui.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace moonbrew
{

class Log;

// Rendered texts in the bundled font. A text is rendered once, in white, for
// its pixel size, wrap width and alignment, and tinted when it is drawn, so a
// label is rendered again only when one of those changes, never for a new
// colour. The font is opened once per size, in quarter pixels and without
// snapping glyphs to whole pixels, so that a text breaks into the same lines
// in a window of any size.
class TextCache
{
public:
    TextCache(SDL_Renderer& target, Log& log, std::filesystem::path fontFile);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Text
    {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };

    // `text` at `pixelSize` (an em, to a quarter pixel), broken into lines no
    // wider than `wrapWidth` pixels (0: only at line breaks), the lines
    // aligned as asked. No texture when the text is empty or the font cannot
    // be opened (logged once).
    Text Get(const std::string& text, float pixelSize, int wrapWidth, TextAlign align);
    bool FontMissing() const { return fontMissing; }
    // How many texts have been rendered so far.
    int Renders() const { return renders; }
    // Called once per frame: forgets texts that have not been drawn for a while.
    void EndFrame();

private:
    using Key = std::tuple<std::string, int, int, TextAlign>;
    struct Entry
    {
        Text text;
        long long lastUsed = 0;
    };

    TTF_Font* Font(int quarterPixels);

    SDL_Renderer& target;
    Log& log;
    const std::filesystem::path fontFile;
    std::map<int, TTF_Font*> fonts;
    std::map<Key, Entry> entries;
    bool started = false; // holds one TTF_Init
    bool fontMissing = false;
    long long frame = 0;
    int renders = 0;
};

} // namespace moonbrew
