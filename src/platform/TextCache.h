#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/Ui.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace moonbrew
{

class Log;
class RasterWorker;

// Rendered texts in the bundled font. A text is rendered once, in white, for
// its pixel size, wrap width and alignment, and tinted when it is drawn, so a
// label is rendered again only when one of those changes, never for a new
// colour. The font is opened once per size, in quarter pixels and without
// snapping glyphs to whole pixels, so that a text breaks into the same lines
// in a window of any size.
//
// Texts a scene is going to show can be asked for before they are drawn
// (Prepare): a thread of the cache's own renders them with fonts of its own,
// exactly as a draw would. A draw never waits for it: it takes a text that is
// finished and renders one that is not itself, as without the thread.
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
    // Called once per frame: forgets texts that have not been drawn for a
    // while, and turns a few texts asked for urgently and finished into
    // textures.
    void EndFrame();

    // Texts asked for by Prepare are rendered on a thread of this cache's own
    // from now on.
    void MakeAhead();
    // Asks that thread to render a text as Get would, unless it has a texture
    // already; `urgent` (a scene about to be shown) puts it before the texts
    // asked for without, and makes it a texture at a frame's end once it is
    // finished; the rest wait as surfaces until they are drawn. Nothing
    // without MakeAhead.
    void Prepare(const std::string& text, float pixelSize, int wrapWidth, TextAlign align, bool urgent);
    // Whether that text is still being rendered ahead.
    bool Preparing(const std::string& text, float pixelSize, int wrapWidth, TextAlign align) const;

private:
    using Key = std::tuple<std::string, int, int, TextAlign>;
    struct Entry
    {
        Text text;
        long long lastUsed = 0;
        bool drawn = true; // false for a text made ahead until it is drawn
    };

    static Key KeyOf(const std::string& text, float pixelSize, int wrapWidth, TextAlign align);
    // The name of a text's work on the thread.
    static std::string AheadId(const Key& key);
    // A font of `quarterPixels` opened by `fonts`' owner; logs a failure when
    // `log` is given.
    TTF_Font* OpenFont(std::map<int, TTF_Font*>& fonts, int quarterPixels, Log* failure);
    TTF_Font* Font(int quarterPixels);
    static SDL_Surface* Render(TTF_Font* font, const Key& key);
    Text Upload(SDL_Surface* surface);
    void Keep(Key key, Text text);

    SDL_Renderer& target;
    Log& log;
    const std::filesystem::path fontFile;
    std::map<int, TTF_Font*> fonts;
    std::map<Key, Entry> entries;
    bool started = false; // holds one TTF_Init
    bool fontMissing = false;
    long long frame = 0;
    int renders = 0;
    // The thread's own fonts, used only there; opening and closing a font
    // goes through one library, on one thread at a time.
    std::map<int, TTF_Font*> aheadFonts;
    std::mutex opening;
    // Asked for urgently, to become textures once finished.
    std::deque<Key> toUpload;
    std::unique_ptr<RasterWorker> worker;
};

} // namespace moonbrew
