#include "platform/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace moonbrew
{

namespace
{

// A text not drawn for two seconds is let go: a counter that changes every
// frame must not pile up textures.
constexpr long long kForgetAfterFrames = 120;
constexpr long long kSweepEveryFrames = 60;
constexpr int kLargestFontPixels = 512;
// Opened at this many dots per inch, a font's point size counts quarter pixels.
constexpr unsigned kQuarterPixelDpi = 72 / 4;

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
    for (auto& [key, entry] : entries)
        SDL_DestroyTexture(entry.text.texture);
    for (auto& [size, font] : fonts)
        TTF_CloseFont(font);
    if (started)
        TTF_Quit();
}

TTF_Font* TextCache::Font(int quarterPixels)
{
    if (fontMissing)
        return nullptr;
    if (auto found = fonts.find(quarterPixels); found != fonts.end())
        return found->second;
    TTF_Font* font =
        TTF_OpenFontDPI(fontFile.string().c_str(), quarterPixels, kQuarterPixelDpi, kQuarterPixelDpi);
    if (!font)
    {
        fontMissing = true;
        log.Error("text: the font " + fontFile.string() + " could not be opened (" + TTF_GetError() +
                  "); labels are drawn as checkers");
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT_SUBPIXEL);
    fonts[quarterPixels] = font;
    return font;
}

TextCache::Text TextCache::Get(const std::string& text, float pixelSize, int wrapWidth, TextAlign align)
{
    if (text.empty())
        return {};
    const int size =
        static_cast<int>(std::lround(std::clamp(pixelSize, 1.0f, 1.0f * kLargestFontPixels) * 4.0f));
    const int wrap = std::max(0, wrapWidth);
    Key key{text, size, wrap, align};
    if (auto found = entries.find(key); found != entries.end())
    {
        found->second.lastUsed = frame;
        return found->second.text;
    }
    TTF_Font* font = Font(size);
    if (!font)
        return {};
    TTF_SetFontWrappedAlign(font, WrapAlign(align));
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                          static_cast<Uint32>(wrap));
    if (!surface)
        return {};
    Text made{SDL_CreateTextureFromSurface(&target, surface), surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (!made.texture)
        return {};
    SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(made.texture, SDL_ScaleModeLinear);
    ++renders;
    entries.emplace(std::move(key), Entry{made, frame});
    return made;
}

void TextCache::EndFrame()
{
    ++frame;
    if (frame % kSweepEveryFrames != 0)
        return;
    std::erase_if(entries,
                  [&](const auto& item)
                  {
                      const bool stale = frame - item.second.lastUsed > kForgetAfterFrames;
                      if (stale)
                          SDL_DestroyTexture(item.second.text.texture);
                      return stale;
                  });
}

} // namespace moonbrew
