#include "platform/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/RasterWorker.h"

namespace moonbrew
{

namespace
{

// A text not drawn for two seconds is let go: a counter that changes every
// frame must not pile up textures.
constexpr long long kForgetAfterFrames = 120;
// A text made ahead waits longer for its first draw: a scene's hidden panels
// may open some seconds after it starts.
constexpr long long kKeepAheadFrames = 1800;
constexpr long long kSweepEveryFrames = 60;
constexpr int kLargestFontPixels = 512;
// Opened at this many dots per inch, a font's point size counts quarter pixels.
constexpr unsigned kQuarterPixelDpi = 72 / 4;
// Texts rendered ahead wait as surfaces up to this many bytes; one finished
// beyond that is let go, and rendered by its draw.
constexpr long long kAheadBytes = 16ll << 20;
// What a frame's end spends at most on turning finished texts into textures.
constexpr Uint64 kUploadMicrosecondsPerFrame = 1000;

int WrapAlign(TextAlign align)
{
    switch (align)
    {
    case TextAlign::Left:
        return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlign::Center:
        return TTF_WRAPPED_ALIGN_CENTER;
    case TextAlign::Right:
        return TTF_WRAPPED_ALIGN_RIGHT;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

} // namespace

TextCache::TextCache(SDL_Renderer& t, Log& l, std::filesystem::path font)
    : target(t), log(l), fontFile(std::move(font))
{
    // TTF_Init counts its calls; each cache holds one.
    started = TTF_Init() == 0;
    if (!started)
    {
        fontMissing = true;
        log.Error(std::string("text: SDL_ttf could not start (") + TTF_GetError() +
                  "); labels are drawn as checkers");
    }
}

TextCache::~TextCache()
{
    // The thread finishes the text it is rendering before its fonts close.
    worker.reset();
    for (auto& [key, entry] : entries)
        SDL_DestroyTexture(entry.text.texture);
    for (auto& [size, font] : fonts)
        TTF_CloseFont(font);
    for (auto& [size, font] : aheadFonts)
        TTF_CloseFont(font);
    if (started)
        TTF_Quit();
}

TTF_Font* TextCache::OpenFont(std::map<int, TTF_Font*>& open, int quarterPixels, Log* failure)
{
    if (auto found = open.find(quarterPixels); found != open.end())
        return found->second;
    TTF_Font* font = nullptr;
    {
        const std::lock_guard lock(opening);
        font = TTF_OpenFontDPI(fontFile.string().c_str(), quarterPixels, kQuarterPixelDpi, kQuarterPixelDpi);
    }
    if (!font)
    {
        if (failure)
            failure->Error("text: the font " + fontFile.string() + " could not be opened (" + TTF_GetError() +
                           "); labels are drawn as checkers");
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT_SUBPIXEL);
    open[quarterPixels] = font;
    return font;
}

TTF_Font* TextCache::Font(int quarterPixels)
{
    if (fontMissing)
        return nullptr;
    TTF_Font* font = OpenFont(fonts, quarterPixels, &log);
    fontMissing = !font;
    return font;
}

TextCache::Key TextCache::KeyOf(const std::string& text, float pixelSize, int wrapWidth, TextAlign align)
{
    const int size =
        static_cast<int>(std::lround(std::clamp(pixelSize, 1.0f, 1.0f * kLargestFontPixels) * 4.0f));
    return {text, size, std::max(0, wrapWidth), align};
}

std::string TextCache::AheadId(const Key& key)
{
    const auto& [text, size, wrap, align] = key;
    return std::to_string(size) + ' ' + std::to_string(wrap) + ' ' + std::to_string(static_cast<int>(align)) +
           ' ' + text;
}

SDL_Surface* TextCache::Render(TTF_Font* font, const Key& key)
{
    const auto& [text, size, wrap, align] = key;
    TTF_SetFontWrappedAlign(font, WrapAlign(align));
    return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                          static_cast<Uint32>(wrap));
}

TextCache::Text TextCache::Upload(SDL_Surface* surface)
{
    if (!surface)
        return {};
    Text made{SDL_CreateTextureFromSurface(&target, surface), surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (!made.texture)
        return {};
    SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(made.texture, SDL_ScaleModeLinear);
    return made;
}

void TextCache::Keep(Key key, Text text)
{
    entries.emplace(std::move(key), Entry{text, frame});
}

void TextCache::MakeAhead()
{
    if (!worker && !fontMissing)
        worker = std::make_unique<RasterWorker>(1, kAheadBytes);
}

void TextCache::Prepare(const std::string& text, float pixelSize, int wrapWidth, TextAlign align, bool urgent)
{
    if (!worker || text.empty())
        return;
    Key key = KeyOf(text, pixelSize, wrapWidth, align);
    if (entries.count(key))
        return;
    // One thread renders, so its fonts need no lock of their own.
    worker->Add(
        AheadId(key),
        [this, key]() -> SDL_Surface*
        {
            TTF_Font* font = OpenFont(aheadFonts, std::get<1>(key), nullptr);
            return font ? Render(font, key) : nullptr;
        },
        urgent);
    if (urgent && std::find(toUpload.begin(), toUpload.end(), key) == toUpload.end())
        toUpload.push_back(std::move(key));
}

bool TextCache::Preparing(const std::string& text, float pixelSize, int wrapWidth, TextAlign align) const
{
    return worker && worker->Pending(AheadId(KeyOf(text, pixelSize, wrapWidth, align)));
}

TextCache::Text TextCache::Get(const std::string& text, float pixelSize, int wrapWidth, TextAlign align)
{
    if (text.empty())
        return {};
    Key key = KeyOf(text, pixelSize, wrapWidth, align);
    if (auto found = entries.find(key); found != entries.end())
    {
        found->second.lastUsed = frame;
        found->second.drawn = true;
        return found->second.text;
    }
    // Rendered ahead and finished: taken. Still being rendered: the thread
    // lets it go, and it is rendered here.
    if (worker)
        if (SDL_Surface* ahead = worker->Take(AheadId(key)))
        {
            const Text made = Upload(ahead);
            if (made.texture)
                Keep(std::move(key), made);
            return made;
        }
    TTF_Font* font = Font(std::get<1>(key));
    if (!font)
        return {};
    SDL_Surface* surface = Render(font, key);
    if (!surface)
        return {};
    const Text made = Upload(surface);
    if (!made.texture)
        return {};
    ++renders;
    Keep(std::move(key), made);
    return made;
}

void TextCache::EndFrame()
{
    ++frame;
    if (worker)
    {
        const Uint64 start = SDL_GetPerformanceCounter();
        const Uint64 budget = SDL_GetPerformanceFrequency() * kUploadMicrosecondsPerFrame / 1000000;
        while (!toUpload.empty() && SDL_GetPerformanceCounter() - start <= budget)
        {
            const Key& key = toUpload.front();
            const std::string id = AheadId(key);
            if (entries.count(key) || !worker->Holds(id))
            {
                toUpload.pop_front(); // drawn already, or not made ahead after all
                continue;
            }
            if (worker->Pending(id))
                break; // finished in order, mostly: the rest waits for the next frame
            if (const Text made = Upload(worker->Take(id)); made.texture)
                entries.emplace(key, Entry{made, frame, false});
            toUpload.pop_front();
        }
    }
    if (frame % kSweepEveryFrames != 0)
        return;
    std::erase_if(entries,
                  [&](const auto& item)
                  {
                      const long long keep = item.second.drawn ? kForgetAfterFrames : kKeepAheadFrames;
                      const bool stale = frame - item.second.lastUsed > keep;
                      if (stale)
                          SDL_DestroyTexture(item.second.text.texture);
                      return stale;
                  });
}

} // namespace moonbrew
