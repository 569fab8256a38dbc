// Rasters made ahead on worker threads: each is made once, urgent work goes
// first, a broken picture does not stop the rest, shutting down in the middle
// of work is clean, and a sprite made ahead is drawn without being made again.
// Texts made ahead the same way: the texts a scene will show are learnt from
// it, and drawn, also in an opening panel, without being rendered again.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TempFolder.h"
#include "TestRuntime.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/RasterWorker.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "platform/SceneArt.h"
#include "platform/SceneLoader.h"
#include "platform/SceneText.h"
#include "platform/Ui.h"

namespace moonbrew
{
namespace
{

using namespace std::chrono_literals;

// Whoever receives the surface owns it and frees it with SDL_FreeSurface. At four bytes a pixel, a
// side of 64 takes 16384 bytes, the amount the byte limits further down are built on.
SDL_Surface* Square(int side)
{
    return SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
}

// Holds the worker's thread inside a job until it is let go.
class Gate
{
public:
    void Open()
    {
        {
            // The flag changes under the lock, so a thread that has just found the gate shut
            // cannot miss the wake-up. Nothing shuts the gate again: a later Wait returns at once.
            const std::lock_guard lock(mutex);
            open = true;
        }
        wake.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mutex);
        // Called on the worker's thread. It reports its arrival before it blocks, and since both
        // sides share one condition variable, each wakes all waiters and lets their own condition
        // decide.
        entered = true;
        wake.notify_all();
        wake.wait(lock, [this] { return open; });
    }
    void WaitUntilEntered()
    {
        // Called on the test's thread. Once it returns, the job is surely under way and no longer
        // in the queue.
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return entered; });
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool open = false;
    bool entered = false;
};

// Takes `id` once the worker has finished it, waiting a few seconds at most.
SDL_Surface* TakeWhenDone(RasterWorker& worker, const std::string& id)
{
    // Running out of time is no failure here: Take is called all the same. A null result therefore
    // means that the raster failed, was let go or was not finished in time.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (worker.Pending(id) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return worker.Take(id);
}

TEST(RasterWorkerTest, EachRasterIsMadeOnceAndABrokenOneDoesNotStopTheRest)
{
    // With two threads the jobs may run at the same moment, so the count they share is atomic.
    RasterWorker worker(2);
    std::atomic<int> made{0};
    const auto square = [&made](int side) -> RasterWorker::Make
    {
        return [&made, side]
        {
            ++made;
            return Square(side);
        };
    };
    worker.Add(
        "broken", [&made] { return ++made, static_cast<SDL_Surface*>(nullptr); }, false);
    worker.Add("a", square(8), false);
    // The same name again, now urgent. The first request may still be queued, be in work or be
    // finished by now, and in none of these cases may the raster be made a second time.
    worker.Add("a", square(8), true);
    worker.Add("b", square(16), false);

    EXPECT_EQ(TakeWhenDone(worker, "broken"), nullptr);
    SDL_Surface* a = TakeWhenDone(worker, "a");
    SDL_Surface* b = TakeWhenDone(worker, "b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->w, 8);
    EXPECT_EQ(b->w, 16);
    // The broken picture counts itself too: broken, a and b make three.
    EXPECT_EQ(made, 3) << "asked for twice, made once";
    EXPECT_EQ(worker.Take("a"), nullptr) << "handed over once";
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

TEST(RasterWorkerTest, UrgentWorkGoesBeforeWorkAskedForEarlier)
{
    // A single thread makes the order of the jobs the order of the queue.
    RasterWorker worker(1);
    Gate gate;
    std::mutex orderMutex;
    std::vector<std::string> order;
    const auto note = [&](std::string id) -> RasterWorker::Make
    {
        // The name is captured by copy because the parameter is gone by the time the worker runs
        // the job. The list and its mutex are captured by reference and have to outlast the jobs.
        return [&, id]
        {
            const std::lock_guard lock(orderMutex);
            order.push_back(id);
            return Square(1);
        };
    };
    worker.Add(
        "busy",
        [&gate]
        {
            gate.Wait();
            return Square(1);
        },
        false);
    // Without this wait the thread might not have picked up "busy" yet, and an urgent job could
    // run before it.
    gate.WaitUntilEntered();
    worker.Add("later", note("later"), false);
    worker.Add("soon", note("soon"), false);
    worker.Add("now", note("now"), true);
    // Traced through: the queue holds later, soon; "now" goes to the front, giving now, later,
    // soon; asking for "soon" again as urgent gives soon, now, later. The newest urgent request
    // thus goes before older urgent ones.
    worker.Add("soon", note("soon"), true); // moved to the front
    gate.Open();
    // The busy job does not note itself, so three names are expected. Once all four jobs are done
    // nothing writes to the list, and it can be read without the lock.
    for (const char* id : {"busy", "later", "soon", "now"})
        SDL_FreeSurface(TakeWhenDone(worker, id));
    EXPECT_EQ(order, (std::vector<std::string>{"soon", "now", "later"}));
}

TEST(RasterWorkerTest, TakingWorkNotYetFinishedGivesNothingAndNeverBlocks)
{
    RasterWorker worker(1);
    Gate gate;
    std::atomic<int> made{0};
    worker.Add(
        "busy",
        [&]
        {
            // Counted after the gate, so the job adds to the count although its surface has been
            // given up by then.
            gate.Wait();
            ++made;
            return Square(4);
        },
        false);
    worker.Add(
        "waiting", [&] { return ++made, Square(4); }, false);
    gate.WaitUntilEntered();
    // The caller makes these itself; the worker lets its own go.
    EXPECT_EQ(worker.Take("busy"), nullptr);
    // Taking a queued raster also withdraws it from the queue, which is why it is no longer
    // pending and its job never runs. A Take that waited for the worker would hang here, since the
    // gate is opened further down by this same thread.
    EXPECT_EQ(worker.Take("waiting"), nullptr);
    EXPECT_FALSE(worker.Pending("waiting"));
    gate.Open();
    worker.Add(
        "after", [&] { return ++made, Square(4); }, false);
    // The one thread reaches "after" when it is through with "busy", so by now the abandoned
    // surface has been dealt with. The count of two is "busy" and "after".
    SDL_FreeSurface(TakeWhenDone(worker, "after"));
    EXPECT_EQ(made, 2) << "the waiting one was never made";
    EXPECT_TRUE(worker.TakeFinished().empty()) << "the abandoned surface was freed, not kept";
}

TEST(RasterWorkerTest, ShutdownInTheMiddleOfWorkFinishesTheCurrentRasterAndDropsTheRest)
{
    // The counter, the gate and the opener are declared outside the block because the jobs refer
    // to them until the worker's destructor has returned.
    std::atomic<int> made{0};
    Gate gate;
    std::thread opener;
    {
        RasterWorker worker(1);
        worker.Add(
            "done", [] { return Square(64); }, false); // finished, never taken
        // The finished surface stays with the worker, so the destructor also meets one that nobody
        // has taken.
        while (worker.Pending("done"))
            std::this_thread::sleep_for(1ms);
        worker.Add(
            "busy",
            [&]
            {
                gate.Wait();
                ++made;
                return Square(64);
            },
            false);
        for (int i = 0; i < 20; ++i)
            worker.Add(
                "queued" + std::to_string(i), [&] { return ++made, Square(64); }, false);
        gate.WaitUntilEntered();
        // The destructor waits for the job in progress, and that job waits for the gate. Another
        // thread has to open it, or leaving the block would never end. The short sleep gives the
        // destructor time to begin first.
        opener = std::thread(
            [&gate]
            {
                std::this_thread::sleep_for(20ms);
                gate.Open();
            });
    }
    opener.join();
    // The finished raster does not count itself, the busy one adds one, and the twenty queued ones
    // would each have added one had they run.
    EXPECT_EQ(made, 1) << "only the raster being made when it stopped";
}

TEST(RasterWorkerTest, SurfacesBeyondTheKeptBytesAreLetGo)
{
    // Room for exactly one surface of 64 by 64 pixels at four bytes each. The first fills it, so
    // the second is over the limit as soon as it is made.
    RasterWorker worker(1, 64 * 64 * 4);
    worker.Add(
        "first", [] { return Square(64); }, false);
    worker.Add(
        "second", [] { return Square(64); }, false);
    // The thread works in order, so waiting for the second means the first is finished as well,
    // and the first can be taken without a wait.
    SDL_Surface* second = TakeWhenDone(worker, "second");
    SDL_Surface* first = worker.Take("first");
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr) << "no room left: made, then let go";
    SDL_FreeSurface(first);
}

TEST(RasterWorkerTest, NoWorkStartsWhileTheSurfacesWaitingHoldTheAheadBytes)
{
    // The kept bytes are set generously at 256 MiB, so the last argument alone decides. The first
    // surface reaches its 16384 bytes, and the second job is not even begun, unlike in the test
    // above, where it is made and then let go.
    RasterWorker worker(1, 256ll << 20, 64 * 64 * 4);
    std::atomic<int> made{0};
    for (const char* id : {"first", "second"})
        worker.Add(
            id, [&made] { return ++made, Square(64); }, false);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (worker.Pending("first") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // Gives the thread time to start the second job if it were going to.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(made, 1) << "held back while the first waits to be taken";
    EXPECT_TRUE(worker.Pending("second"));

    SDL_Surface* first = worker.Take("first");
    SDL_Surface* second = TakeWhenDone(worker, "second");
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr) << "taking the first lets the thread go on";
    SDL_FreeSurface(first);
    SDL_FreeSurface(second);
}

// A canvas with the 400 x 400 block centred at `at`; the canvas's root is
// returned.
SceneObject& CanvasWithBlock(Scene& scene, Vec3 at)
{
    // A block at (300, 360) covers x from 100 to 500 and y from 160 to 560, so the pixel at its
    // centre lies well inside it.
    SceneObject& root = scene.Create("Canvas");
    root.Add<Canvas>();
    SceneObject& block = scene.Create("Block", &root);
    block.localPosition = at;
    block.Add<Image>(Sprite{"block"}, Vec2{400, 400});
    return root;
}

// A sprite cache with a worker, drawing offscreen: "block" (white), "halves"
// and "broken".
class PreparedArtTest : public ::testing::Test
{
protected:
    // The pictures are written before the canvas is made on their folder. In the scene, the halves
    // cover x from 800 to 1000 and meet at 900, so 850 and 950 each fall in the middle of one
    // half. The broken sprite covers 600 to 680 both ways.
    PreparedArtTest()
    {
        const auto art = assets.Path() / "art";
        std::filesystem::create_directories(art);
        std::filesystem::create_directories(assets.Path() / "fonts");
        testsupport::WriteText(art / "block.svg", testsupport::kBlockSvg);
        testsupport::WriteText(art / "halves.svg", testsupport::kHalvesSvg);
        // Its size is declared only inside a comment: no picture can be made of it.
        testsupport::WriteText(art / "broken.svg", R"(<!-- <svg width="10" height="10"> -->)");
        rt.Register(0,
                    [](Scene& scene)
                    {
                        SceneObject& root = CanvasWithBlock(scene, {300, 360, 0});
                        SceneObject& halves = scene.Create("Halves", &root);
                        halves.localPosition = {900, 360, 0};
                        halves.Add<Image>(Sprite{"halves"}, Vec2{200, 100});
                        SceneObject& broken = scene.Create("Broken", &root);
                        broken.localPosition = {640, 640, 0};
                        broken.Add<Image>(Sprite{"broken"}, Vec2{80, 80});
                    });
        rt.Boot(0);
        canvas = std::make_unique<OffscreenCanvas>(rt.log, 1280, 720, assets.Path());
    }

    // Looked up anew at each call because several tests replace the canvas. A reference kept from
    // before would point into the destroyed one.
    SpriteCache& Sprites() { return canvas->GetRenderer().Sprites(); }

    // Frame ends until nothing asked for is still being made.
    void EndFramesUntilPrepared(const std::vector<ArtUse>& uses)
    {
        // A raster the worker has finished becomes a texture inside EndFrame, on this thread, so
        // frames have to go on ending for the wait to get anywhere. A failed picture must stop
        // counting as being prepared too, or the wait would last the full ten seconds. Running out
        // of time is not reported here; the callers' own checks show it.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        const auto preparing = [&]
        {
            for (const ArtUse& use : uses)
                if (Sprites().Preparing(use.sprite, use.pixels))
                    return true;
            return false;
        };
        while (preparing() && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(1ms);
            Sprites().EndFrame();
        }
    }

    // Members are destroyed from the last to the first: the canvas before the worker it uses, and
    // this folder after all of them, so the worker can read its pictures until it has stopped.
    testsupport::TempFolder assets;
    test::TestRuntime rt;
    RasterWorker worker{1}; // outlives the canvas
    std::unique_ptr<OffscreenCanvas> canvas;
};

TEST_F(PreparedArtTest, APreparedRasterIsDrawnWithoutBeingMadeAgain)
{
    testsupport::TempFolder cache;
    Sprites().SetDiskCache(cache.Path());
    // Disk cache and worker are set before anything is prepared, so that the worker's results land
    // in this folder.
    Sprites().UseWorker(worker);
    const std::vector<ArtUse> uses = SceneArt(rt.ActiveScene(), 1.0f);
    ASSERT_EQ(uses.size(), 3u);
    // The broken one first: the rest are made after it failed.
    for (auto use = uses.rbegin(); use != uses.rend(); ++use)
        Sprites().Prepare(use->sprite, use->pixels, true);
    EndFramesUntilPrepared(uses);
    // The broken sprite is not counted as a load, so two of the three uses are.
    EXPECT_EQ(Sprites().Loads(), 2) << "both pictures became textures at a frame's end";

    canvas->Draw(rt.ActiveScene());
    EXPECT_EQ(Sprites().Loads(), 2) << "the draw found them ready";
    // A sprite that cannot be made is drawn as a magenta and black checker. Either colour is
    // accepted, as the test does not depend on where the squares fall.
    const Color checker = canvas->PixelAt(640, 640);
    EXPECT_TRUE(checker == (Color{1, 0, 1, 1}) || checker == (Color{0, 0, 0, 1}));
    int errors = 0;
    for (const LogLine& line : rt.log.Lines())
        errors += line.text.find("sprite 'broken'") != std::string::npos ? 1 : 0;
    EXPECT_EQ(errors, 1) << "the draw found it broken and said so once";
    EXPECT_EQ(canvas->PixelAt(300, 360), (Color{1, 1, 1, 1}));
    EXPECT_EQ(canvas->PixelAt(850, 360), (Color{1, 0, 0, 1}));
    EXPECT_EQ(canvas->PixelAt(950, 360), (Color{0, 0, 1, 1}));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache.Path()))
        files += entry.path().extension() == ".raster" ? 1 : 0;
    EXPECT_EQ(files, 2) << "the worker kept what it made on disk";
    canvas->Draw(rt.ActiveScene());
    EXPECT_EQ(Sprites().Loads(), 2);

    // Asked for again once made: nothing more is made.
    for (const ArtUse& use : uses)
        Sprites().Prepare(use.sprite, use.pixels, true);
    // The worker may be idle or not; what matters is that a picture already held as a texture is
    // not queued again.
    EXPECT_FALSE(Sprites().Preparing("block", {400, 400}));
}

TEST_F(PreparedArtTest, ArtAskedForBeforeTheCacheExistsIsFoundMade)
{
    testsupport::TempFolder cache;
    // With the canvas goes its sprite cache. The worker belongs to the fixture and stays, and it
    // carries the finished raster over to the cache of the next canvas.
    canvas.reset();
    // The new cache has to ask for the same sprite at the same size, or it would not find this
    // raster.
    SpriteCache::PrepareBeforeDrawing(worker, assets.Path() / "art", cache.Path(), "block", {400, 400});
    // No picture has this name: the request must come to nothing without disturbing the others.
    SpriteCache::PrepareBeforeDrawing(worker, assets.Path() / "art", cache.Path(), "missing", {400, 400});
    canvas = std::make_unique<OffscreenCanvas>(rt.log, 1280, 720, assets.Path());
    Sprites().SetDiskCache(cache.Path());
    Sprites().UseWorker(worker);
    EndFramesUntilPrepared({{"block", {400, 400}}});
    EXPECT_EQ(Sprites().Loads(), 1);
    canvas->Draw(rt.ActiveScene());
    // One load for the prepared block and one for the halves; the broken sprite again adds none.
    EXPECT_EQ(Sprites().Loads(), 2) << "only the halves were made by the draw";
    EXPECT_EQ(canvas->PixelAt(300, 360), (Color{1, 1, 1, 1}));
}

TEST_F(PreparedArtTest, DrawnBeforeTheWorkerFinishesIsTheSamePicture)
{
    const auto drawnPixels = [&](bool prepare)
    {
        // A fresh canvas for each run, so that no texture is left over from the run before.
        canvas = std::make_unique<OffscreenCanvas>(rt.log, 1280, 720, assets.Path());
        if (prepare)
        {
            Sprites().UseWorker(worker);
            for (const ArtUse& use : SceneArt(rt.ActiveScene(), 1.0f))
                Sprites().Prepare(use.sprite, use.pixels, false);
        }
        // How far the worker has got differs from run to run, so this draw may mix its rasters
        // with ones made on the spot. By the second draw more of them may have arrived, and the
        // picture must still be the same.
        canvas->Draw(rt.ActiveScene()); // whatever the worker has done so far
        canvas->Draw(rt.ActiveScene());
        const SDL_Surface& pixels = canvas->Pixels();
        const auto* bytes = static_cast<const unsigned char*>(pixels.pixels);
        // The bytes are copied because the surface belongs to the canvas, which the next call
        // replaces.
        return std::vector<unsigned char>(bytes, bytes + pixels.pitch * pixels.h);
    };
    EXPECT_EQ(drawnPixels(true), drawnPixels(false));
}

int RasterFiles(const std::filesystem::path& folder)
{
    // Counted by extension, since the cache folder can hold other files, such as the order file.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.path().extension() == ".raster" ? 1 : 0;
    return files;
}

TEST_F(PreparedArtTest, ArtMadeOnDiskOnlyHoldsNoTextureUntilItIsDrawn)
{
    testsupport::TempFolder cache;
    Sprites().SetDiskCache(cache.Path());
    Sprites().UseWorker(worker);
    for (const ArtUse& use : SceneArt(rt.ActiveScene(), 1.0f))
        Sprites().PrepareOnDisk(use.sprite, use.pixels);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // There is no texture to wait for, so the files themselves are watched. Two are expected from
    // three uses because the broken picture leaves none.
    while (RasterFiles(cache.Path()) < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(RasterFiles(cache.Path()), 2);
    // Each frame end is a chance for a finished raster to become a texture. None may.
    for (int frame = 0; frame < 5; ++frame)
        Sprites().EndFrame();
    EXPECT_EQ(Sprites().Textures(), 0);
    EXPECT_EQ(Sprites().Loads(), 0);

    canvas->Draw(rt.ActiveScene());
    // A load counts a texture made, also when its pixels come from the disk.
    EXPECT_EQ(Sprites().Loads(), 2) << "read from the disk when drawn";
    EXPECT_EQ(canvas->PixelAt(300, 360), (Color{1, 1, 1, 1}));
    EXPECT_EQ(canvas->PixelAt(950, 360), (Color{0, 0, 1, 1}));
    // Asked for again once on disk: nothing is made.
    for (const ArtUse& use : SceneArt(rt.ActiveScene(), 1.0f))
        Sprites().PrepareOnDisk(use.sprite, use.pixels);
    // Checked straight after the request without waiting: had it been queued, the worker would
    // still be likely to hold it.
    EXPECT_FALSE(worker.Holds("block"));
}

// At a later start, the rasters the cache's order file lists are read ahead
// while the first frame reads the same ones: each becomes a texture once.
TEST_F(PreparedArtTest, ARasterListedAheadAndDrawnFirstIsATextureOnce)
{
    testsupport::TempFolder cache;
    Sprites().SetDiskCache(cache.Path());
    // Drawn without a worker, this fills the cache folder for the canvas that follows.
    canvas->Draw(rt.ActiveScene());
    ASSERT_EQ(Sprites().Loads(), 2);

    // Stands for the later start: no textures, a load count from zero, and the same cache folder.
    canvas = std::make_unique<OffscreenCanvas>(rt.log, 1280, 720, assets.Path());
    canvas->GetRenderer().CutPictures(false); // tiles would let go of the textures
    Sprites().SetDiskCache(cache.Path());
    Sprites().UseWorker(worker);
    // Whether the worker or the draw reads a raster first is left to chance. The frames give the
    // slower one time to arrive, and a raster turned into a texture twice would push the loads
    // above two.
    for (int frame = 0; frame < 20; ++frame)
    {
        canvas->Draw(rt.ActiveScene());
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(Sprites().Loads(), 2);
    EXPECT_EQ(Sprites().Textures(), 2);
}

// A new scene lets go at once of the pictures the scene before drew and it
// does not; what they share stays.
TEST_F(PreparedArtTest, ANewSceneLetsGoOfThePicturesOfTheSceneBefore)
{
    rt.Register(1,
                [](Scene& scene)
                {
                    SceneObject& root = CanvasWithBlock(scene, {300, 360, 0});
                    SceneObject& panel = scene.Create("Panel", &root);
                    // Hidden, so the draw leaves the halves out, yet the scene's list of art still
                    // names them. That list is what keeps their texture below.
                    panel.SetActive(false);
                    scene.Create("Halves", &panel).Add<Image>(Sprite{"halves"}, Vec2{200, 100});
                });
    canvas->GetRenderer().CutPictures(false);
    canvas->Draw(rt.ActiveScene());
    canvas->Draw(rt.ActiveScene());
    ASSERT_EQ(Sprites().Textures(), 2);
    // Built beside the active scene, which stays as it is; the canvas simply draws the new one.
    const auto next = rt.runtime->Loader().Build(1);
    ASSERT_TRUE(next);
    canvas->Draw(*next);
    // The new scene is drawn first and then announced with its art. Of the two textures, the block
    // has been drawn and the halves are on the list, so neither goes.
    canvas->GetRenderer().SceneStarted(SceneArt(*next, 1.0f));
    EXPECT_EQ(Sprites().Textures(), 2) << "the halves are the new scene's too, in its hidden panel";

    // A scene without the halves at all.
    rt.Register(2, [](Scene& scene) { CanvasWithBlock(scene, {640, 360, 0}); });
    const auto last = rt.runtime->Loader().Build(2);
    canvas->Draw(*last);
    canvas->Draw(*last);
    // Now the list holds the block alone, and the halves lose the last reason to stay.
    canvas->GetRenderer().SceneStarted(SceneArt(*last, 1.0f));
    EXPECT_EQ(Sprites().Textures(), 1);
    // The count of textures alone would not tell a kept block from one made again; an unchanged
    // load count after another draw does.
    const int loads = Sprites().Loads();
    canvas->Draw(*last);
    EXPECT_EQ(Sprites().Loads(), loads) << "the block it draws is kept";
    EXPECT_EQ(canvas->PixelAt(640, 360), (Color{1, 1, 1, 1}));
}

// A main camera at the origin and a canvas, whose root is returned.
SceneObject& CameraAndCanvas(Scene& scene)
{
    // The main camera is what gives a world unit its size in pixels. Objects under the canvas are
    // measured in canvas pixels instead.
    SceneObject& eye = scene.Create("Main Camera");
    eye.localPosition = {0, 0, -10};
    scene.SetMainCamera(&eye.Add<Camera>());
    SceneObject& root = scene.Create("Canvas");
    root.Add<Canvas>();
    return root;
}

TEST(SceneArtTest, ListsShownThenHiddenThenTemplateArtAtTheSizesDrawn)
{
    test::TestRuntime rt;
    rt.Register(0,
                [](Scene& scene)
                {
                    SceneObject& root = CameraAndCanvas(scene); // 72 canvas pixels a unit
                    SceneObject& panel = scene.Create("Panel", &root);
                    panel.localScale = {2, 2, 1};
                    // The hidden panel is created before the shown sky, yet its icon must come
                    // after the shown art, so the list cannot simply follow the order of creation.
                    panel.SetActive(false);
                    scene.Create("Icon", &panel).Add<Image>(Sprite{"icon"}, Vec2{50, 30});
                    scene.Create("Sky", &root).Add<Image>(Sprite{"sky"}, Vec2{1280, 720});
                    scene.Create("Again", &root).Add<Image>(Sprite{"sky"}, Vec2{1280, 720});
                    scene.Create("Plain", &root).Add<Image>(Sprite{""}, Vec2{10, 10});
                    SceneObject& tree = scene.Create("Tree");
                    // Mirrored: the size in the list must still be positive.
                    tree.localScale = {-1, 1, 1};
                    tree.Add<Image>(Sprite{"tree"}, Vec2{2, 4});
                    scene.CreateTemplate("Berry").Add<Image>(Sprite{"berry"}, Vec2{0.5f, 0.5f});
                    // A panel's item taken for a world one: far too large, left out.
                    scene.CreateTemplate("Item").Add<Image>(Sprite{"item"}, Vec2{90, 90});
                });
    rt.Boot(0);
    const std::vector<ArtUse> uses = SceneArt(rt.ActiveScene(), 1.5f);
    // The second sky has the same sprite and size as the first and adds no entry. The item would
    // come to 90 * 72 * 1.5 = 9720 pixels a side and is left out.
    ASSERT_EQ(uses.size(), 4u);
    EXPECT_EQ(uses[0].sprite, "sky");
    // 1280 and 720 canvas pixels times the scale of 1.5.
    EXPECT_EQ(uses[0].pixels, (Vec2{1920, 1080}));
    EXPECT_EQ(uses[1].sprite, "tree");
    // World art goes through the camera: 2 * 72 * 1.5 = 216 and 4 * 72 * 1.5 = 432.
    EXPECT_EQ(uses[1].pixels, (Vec2{216, 432}));
    EXPECT_EQ(uses[2].sprite, "icon");
    // The panel's scale of 2 counts as well: 50 * 2 * 1.5 = 150 and 30 * 2 * 1.5 = 90.
    EXPECT_EQ(uses[2].pixels, (Vec2{150, 90}));
    EXPECT_EQ(uses[3].sprite, "berry");
    // Half a unit is 0.5 * 72 * 1.5 = 54. Template art comes last but does not count as hidden.
    EXPECT_EQ(uses[3].pixels, (Vec2{54, 54}));
    for (size_t i = 0; i < uses.size(); ++i)
        EXPECT_EQ(uses[i].hidden, i == 2) << uses[i].sprite << ": only the panel's icon is hidden";
}

TEST(SceneTextTest, ListsShownThenHiddenThenTemplateTextsAsTheyAreRendered)
{
    test::TestRuntime rt;
    rt.Register(0,
                [](Scene& scene)
                {
                    SceneObject& root = CameraAndCanvas(scene);
                    SceneObject& panel = scene.Create("Panel", &root);
                    panel.localScale = {2, 2, 1};
                    panel.SetActive(false);
                    // The half pixel tests the rounding: 200.5 * 2 * 1.5 = 601.5, and the wrap
                    // width expected below is 601, the fraction dropped. The font size becomes 30
                    // * 2 * 1.5 = 90.
                    scene.Create("Heading", &panel).Add<Label>("Settings", 30.0f, Vec2{200.5f, 40});
                    scene.Create("Title", &root).Add<Label>("Moonbrew", 112.0f, Vec2{900, 140});
                    scene.Create("Again", &root).Add<Label>("Moonbrew", 112.0f, Vec2{900, 140});
                    scene.Create("Empty", &root).Add<Label>("", 20.0f, Vec2{100, 40});
                    Label& right = scene.Create("Score", &root).Add<Label>("0", 20.0f, Vec2{100, 40});
                    right.alignment = TextAlign::Right;
                    // A pop-up in the world: its font and box are in canvas pixels.
                    SceneObject& popUp = scene.CreateTemplate("PopUp");
                    // This small scale must not reach the expected sizes: the font is 34 * 1.5 =
                    // 51 and the width 160 * 1.5 = 240.
                    popUp.localScale = {0.01f, 0.01f, 1};
                    popUp.Add<Label>("+10", 34.0f, Vec2{160, 50});
                });
    rt.Boot(0);
    const std::vector<TextUse> uses = SceneText(rt.ActiveScene(), 1.5f);
    // Font size and wrap width both grow with the scale: the title has 112 * 1.5 = 168 and 900 *
    // 1.5 = 1350. The height of the box plays no part, and the repeated title is listed once.
    const std::vector<TextUse> expected{
        {"Moonbrew", 168.0f, 1350, TextAlign::Center},
        {"0", 30.0f, 150, TextAlign::Right},
        {"Settings", 90.0f, 601, TextAlign::Center, true},
        {"+10", 51.0f, 240, TextAlign::Center},
    };
    // An ASSERT, because the loop below indexes both lists by the same number.
    ASSERT_EQ(uses.size(), expected.size());
    for (size_t i = 0; i < uses.size(); ++i)
    {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(uses[i], expected[i]);
    }
}

// A title, a panel that opens with a scale (hidden at first) and a pop-up
// template, drawn with the bundled font.
class TextsMadeAheadTest : public ::testing::Test
{
protected:
    TextsMadeAheadTest()
    {
        // The builder stores the panel's address in the fixture while Boot runs, so the pointer is
        // good from then on, as long as this scene is the active one.
        rt.Register(0,
                    [this](Scene& scene)
                    {
                        SceneObject& root = scene.Create("Canvas");
                        root.Add<Canvas>();
                        scene.Create("Title", &root).Add<Label>("Moonbrew", 80.0f, Vec2{900, 140});
                        panel = &scene.Create("Panel", &root);
                        panel->localPosition = {640, 450, 0};
                        panel->SetActive(false);
                        Animator& open = panel->Add<Animator>();
                        AnimationState grow;
                        grow.name = "Open";
                        // The panel grows from 0.3 to full size between the two keys, so its words
                        // are drawn at many sizes on the way. Without a loop it then stays at full
                        // size.
                        grow.keys = {{0.0f, {}, 0.3f, 1.0f}, {0.5f, {}, 1.0f, 1.0f}};
                        grow.loop = false;
                        open.states.push_back(grow);
                        scene.Create("Words", panel)
                            .Add<Label>("Tap to fly up, let go to glide down through the trees", 36.0f,
                                        Vec2{700, 120});
                        scene.CreateTemplate("PopUp").Add<Label>("+10", 34.0f, Vec2{160, 50});
                    });
        rt.Boot(0);
    }

    // Draws the title, then the panel as it opens, frame by frame; the
    // pixels of the last frame.
    std::vector<unsigned char> DrawOpening(OffscreenCanvas& canvas)
    {
        // The panel is still hidden here, so this draw shows the title alone.
        canvas.Draw(rt.ActiveScene());
        panel->SetActive(true);
        for (int frame = 0; frame < 40; ++frame)
        {
            rt.Frame();
            canvas.Draw(rt.ActiveScene());
        }
        // Hidden again so that the next canvas can start from the same scene. The pixels are not
        // affected, because nothing is drawn after this.
        panel->SetActive(false);
        const SDL_Surface& pixels = canvas.Pixels();
        const auto* bytes = static_cast<const unsigned char*>(pixels.pixels);
        return std::vector<unsigned char>(bytes, bytes + pixels.pitch * pixels.h);
    }

    void PrepareTheScene(TextCache& texts, bool urgent)
    {
        // Text, font size, wrap width and alignment together say which text is meant. They are
        // taken from the scene at scale 1, the size it is drawn at here, so that the draw finds
        // what was prepared.
        for (const TextUse& use : SceneText(rt.ActiveScene(), 1.0f))
            texts.Prepare(use.text, use.pixels, use.wrap, use.align, urgent);
    }

    test::TestRuntime rt;
    SceneObject* panel = nullptr;
};

TEST_F(TextsMadeAheadTest, APreparedTextIsDrawnWithoutBeingRenderedAgainAlsoInAnOpeningPanel)
{
    // Made without any text prepared, this gives both the picture to compare with and the usual
    // number of renders. The words count once although the panel grows, and the template's text is
    // not drawn at all.
    OffscreenCanvas plain(rt.log);
    const std::vector<unsigned char> expected = DrawOpening(plain);
    EXPECT_EQ(plain.GetRenderer().Texts().Renders(), 2) << "the title and the panel's words, once each";

    // The two kinds reach the screen by different routes: urgent texts become textures at the end
    // of a frame, the others when a draw first wants them.
    for (const bool urgent : {false, true})
    {
        SCOPED_TRACE(urgent ? "urgent" : "not urgent");
        OffscreenCanvas ahead(rt.log);
        TextCache& texts = ahead.GetRenderer().Texts();
        texts.MakeAhead();
        PrepareTheScene(texts, urgent);
        // One deadline for all the texts together, so a stuck worker costs ten seconds and not ten
        // for each text.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (const TextUse& use : SceneText(rt.ActiveScene(), 1.0f))
            while (texts.Preparing(use.text, use.pixels, use.wrap, use.align) &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
        texts.EndFrame(); // urgent ones become textures here
        EXPECT_EQ(DrawOpening(ahead), expected) << "the same pixels as texts rendered by the draw";
        // Texts made by the thread are not counted, so zero means that the draw had to render
        // nothing itself.
        EXPECT_EQ(texts.Renders(), 0) << "every text was found made";
        PrepareTheScene(texts, urgent);
        EXPECT_FALSE(texts.Preparing("Moonbrew", 80.0f, 900, TextAlign::Center))
            << "a text drawn already is not asked for again";
    }
}

TEST_F(TextsMadeAheadTest, ADrawDoesNotWaitForTextsStillBeingRendered)
{
    OffscreenCanvas plain(rt.log);
    const std::vector<unsigned char> expected = DrawOpening(plain);
    OffscreenCanvas ahead(rt.log);
    TextCache& texts = ahead.GetRenderer().Texts();
    texts.MakeAhead();
    // A long queue before the scene's own texts: they are still waiting, or
    // being rendered, when the draw wants them.
    for (int i = 0; i < 200; ++i)
        texts.Prepare("Filler text number " + std::to_string(i) + " that wraps over a few lines", 40.0f, 300,
                      TextAlign::Left, false);
    // Not urgent, so these queue up behind the two hundred fillers.
    PrepareTheScene(texts, false);
    EXPECT_EQ(DrawOpening(ahead), expected);
    // How many the draw renders depends on the speed of the thread, so the test asks for at least
    // one and no exact number. The pixels above have to match either way.
    EXPECT_GE(texts.Renders(), 1) << "the draw rendered what the thread had not finished";
    // The cache is destroyed with the thread still busy: it stops cleanly.
}

} // namespace
} // namespace moonbrew
