// What the renderer costs over SDL itself: a frame of N pictures and texts
// drawn through Renderer, against the same N blits of the same textures
// straight through SDL_RenderCopy, both on the software renderer offscreen.
// The counter "ratio" is renderer time over bare time.

#include <SDL.h>

#include "WallSeconds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/AudioLibrary.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Renderer.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace moonbrew
{
namespace
{

using bench::SecondsOf;

const char* const kArt[] = {"berry_1",   "berry_2",     "berry_3",   "berry_6",   "berry_7",
                            "tree_pine", "potion_blue", "sparkle_1", "icon_play", "holder_slot"};
constexpr int kLabelEvery = 5; // one element in five is a text

// One element as bare SDL draws it: a texture into a rectangle, tinted.
struct Blit
{
    SDL_Texture* texture;
    SDL_FRect dest;
};

struct Fixture
{
    explicit Fixture(int count)
    {
        log.SetEchoToStderr(false);
        prefs = PreferenceStore::InMemory(log);
        runtime = std::make_unique<Runtime>(log, *prefs, audio, silence, 1);
        runtime->Loader().Register(0, [count](Scene& scene) { Build(scene, count); });
        runtime->Boot(0);
        canvas = std::make_unique<OffscreenCanvas>(log);
        canvas->Draw(*runtime->ActiveScene()); // makes every picture and text once
        CollectBlits();
    }

    // Screen elements spread over the canvas: pictures of real art, and
    // labels with a number each, as a busy screen would have.
    static void Build(Scene& scene, int count)
    {
        SceneObject& eye = scene.Create("Main Camera");
        eye.localPosition = {0, 0, -10};
        scene.SetMainCamera(&eye.Add<Camera>());
        SceneObject& root = scene.Create("Canvas");
        root.Add<Canvas>();
        for (int i = 0; i < count; ++i)
        {
            SceneObject& o = scene.Create("Element " + std::to_string(i), &root);
            o.localPosition = {static_cast<float>(40 + (i * 97) % 1200),
                               static_cast<float>(40 + (i * 53) % 640), 0};
            if (i % kLabelEvery == kLabelEvery - 1)
                o.Add<Label>(std::to_string(i * 10) + " m", 28.0f, Vec2{160, 40});
            else
                o.Add<Image>(Sprite{kArt[i % std::size(kArt)]}, Vec2{64, 64});
        }
    }

    void CollectBlits()
    {
        Renderer& renderer = canvas->GetRenderer();
        for (const SceneObject* o : runtime->ActiveScene()->ScreenDrawOrder())
        {
            const Vec3 at = o->WorldPosition();
            if (const Image* image = o->Get<Image>())
                blits.push_back({renderer.Sprites().Get(image->sprite.name, image->size),
                                 {at.x - 32, at.y - 32, image->size.x, image->size.y}});
            else if (const Label* label = o->Get<Label>())
            {
                const auto text = renderer.Texts().Get(label->text, 28.0f, 160, TextAlign::Center);
                blits.push_back({text.texture,
                                 {at.x - text.width / 2.0f, at.y - text.height / 2.0f,
                                  static_cast<float>(text.width), static_cast<float>(text.height)}});
            }
        }
    }

    void DrawBare()
    {
        SDL_Renderer& target = canvas->Target();
        SDL_SetRenderDrawColor(&target, 0, 0, 0, 255);
        SDL_RenderClear(&target);
        for (const Blit& b : blits)
        {
            SDL_SetTextureColorMod(b.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(b.texture, 255);
            SDL_RenderCopyF(&target, b.texture, nullptr, &b.dest);
        }
        SDL_RenderFlush(&target);
    }

    Log log;
    std::unique_ptr<PreferenceStore> prefs;
    AudioLibrary audio;
    SilentAudioDevice silence;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<OffscreenCanvas> canvas;
    std::vector<Blit> blits;
};

void RendererFrameAgainstBareBlits(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    double ours = 0.0;
    double bare = 0.0;
    for (auto _ : state)
    {
        ours += SecondsOf([&] { fixture.canvas->Draw(*fixture.runtime->ActiveScene()); });
        bare += SecondsOf([&] { fixture.DrawBare(); });
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["renderer_ms"] = 1000.0 * ours / frames;
    state.counters["bare_ms"] = 1000.0 * bare / frames;
    state.counters["ratio"] = bare > 0.0 ? ours / bare : 0.0;
}
BENCHMARK(RendererFrameAgainstBareBlits)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace moonbrew
