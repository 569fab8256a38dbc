#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace moonbrew
{

struct PictureCut;

// Big pictures cut in tiles (see CutPicture) so that a draw blends only what
// shows: tiles that show nothing are left out, opaque ones are copied without
// blending, only the rest are blended.
//
// SDL's software renderer draws a scaled picture by stretching the whole of
// it to the drawn size, whole pixels wide and high, and then blending every
// pixel of the result, in every frame. For it a picture drawn at the same
// size in two frames is stretched once, by the renderer itself, and the
// result cut and kept in tiles of their own. Drawn at the drawn rectangle's
// whole-pixel corner, as the renderer places the stretched picture, the tiles
// give the same pixels as the whole picture did.
//
// Other renderers filter a scaled picture as they draw it, reading each
// pixel's neighbours. For them the picture's own pixels are cut, with a
// margin of one pixel for the filter, and the tiles are parts of the
// picture's texture drawn over their share of the drawn rectangle.
class PictureTiles
{
public:
    // One tile: its texture and its place from the drawn rectangle's corner;
    // filtered, no texture of its own and its place in the picture's pixels.
    struct Tile
    {
        SDL_Texture* texture = nullptr;
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        bool opaque = false;
    };

    PictureTiles(SDL_Renderer& target, bool filtered);
    ~PictureTiles();
    PictureTiles(const PictureTiles&) = delete;
    PictureTiles& operator=(const PictureTiles&) = delete;

    // The tiles of `texture`, the picture `name`, stretched to `width` x
    // `height` pixels; null while it is drawn whole: a small or huge picture,
    // a size first drawn in this frame, or one more in a frame that has cut one.
    //
    // Tiles of their own are cut from the picture stretched onto the target;
    // `doneWithTexture`, when given, is called once it is there, before the
    // tiles are made, and may let go of the texture (so that the picture is
    // not held three times over while it is cut).
    const std::vector<Tile>* Find(const std::string& name, SDL_Texture* texture, int width, int height,
                                  const std::function<void()>& doneWithTexture = {});
    // The tiles made already of the picture `name`, whose texture is
    // `textureWidth` x `textureHeight`, stretched to `width` x `height`; null
    // when none are made. Needs no texture: that may have been let go.
    const std::vector<Tile>* FindMade(const std::string& name, int textureWidth, int textureHeight, int width,
                                      int height);
    // Called once per frame: forgets tiles that have not been drawn for a while.
    void EndFrame();
    // Forgets at once every picture's tiles not drawn in the last frame (a
    // new scene has started).
    void ForgetUndrawn();
    // How many pictures' tiles are held now.
    int Pictures() const;
    bool Filtered() const { return filtered; }
    // Filtered only: `texture` was just made from pixels cut as `cut` (with
    // the filter's margin), so its first draw finds its tiles without reading
    // the texture back, which would wait for everything drawn so far.
    void UseCut(SDL_Texture* texture, const PictureCut& cut);

    // Pictures smaller than this many pixels, or larger than the other, are
    // always drawn whole: the stretched copy of a huge one would be held in
    // memory as long as it is drawn.
    static constexpr int kSmallest = 128 * 128;
    static constexpr int kLargest = 4096 * 2048;
    static constexpr int kTileSide = 32;

private:
    using Key = std::tuple<std::string, int, int, int, int>; // name, texture size, drawn size
    struct Entry
    {
        std::vector<Tile> tiles;
        bool made = false;
        bool failed = false; // SDL could not make it: drawn whole
        long long lastUsed = 0;
    };

    // The tiles `texture` was cut in as it was made, taken; false if it was not.
    bool TakeCut(SDL_Texture* texture, std::vector<Tile>& tiles);

    SDL_Surface* Stretch(SDL_Texture* texture, int width, int height, const std::function<void()>& done);
    void Make(Entry& entry, SDL_Texture* texture, int width, int height,
              const std::function<void()>& doneWithTexture);
    static void Free(Entry& entry);
    // Forgets the tiles not drawn for more than that many frames.
    void Forget(long long unusedFrames);

    SDL_Renderer& target;
    const bool filtered;
    std::map<Key, Entry> entries;
    long long frame = 0;
    long long lastMade = -1;
    // Cuts given with UseCut, by texture, until it is first drawn, and the
    // frame each was given in. Each such texture carries this map's address
    // as its user data, which a texture made later at the same address does not.
    struct GivenCut
    {
        std::vector<Tile> tiles;
        long long frame = 0;
    };
    std::unordered_map<SDL_Texture*, GivenCut> given;
};

} // namespace moonbrew
