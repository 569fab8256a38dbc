#include <string>

#include "content/JourneyLayout.h"
#include "state/Tags.h"
#include "content/JourneyParts.h"
#include "content/Kit.h"
#include "content/LoadingScreen.h"
#include "content/SceneBuilders.h"
#include "journey/GameController.h"
#include "platform/AudioSource.h"

namespace moonbrew
{

namespace
{

// The pictures and sounds the controller hands out while the run goes on.
void SetArt(Scene& scene, GameController& gc)
{
    gc.potion1 = Sprite{"potion_blue"};
    gc.potion2 = Sprite{"potion_red"};
    gc.potion3 = Sprite{"potion_green"};
    gc.potion4 = Sprite{"potion_yellow"};
    gc.potion5 = Sprite{"potion_violet"};
    gc.trees.clear();
    for (const layout::TreePicture& tree : layout::kTrees)
        gc.trees.push_back(Sprite{std::string(tree.slotSprite)});
    // Index = berry id; 0 is the empty slot.
    gc.berries = {Sprite{"null_berry"}};
    for (int id = 1; id <= 9; ++id)
        gc.berries.push_back(Sprite{"berry_" + std::to_string(id)});
    gc.nullTree = Sprite{"null_tree"};
    gc.nullBerry = Sprite{"null_berry"};
    gc.negative = kit::Clip(scene, "berry_bad");
    gc.positive = kit::Clip(scene, "berry_good");
    gc.explosionSound = kit::Clip(scene, "explosion");
}

} // namespace

// Scene 2: the journey. The witch flies through an endless strip of four
// forest chunks that the controller recycles, over parallax backdrops, under
// the HUD and the end-of-run screens.
void BuildJourneyScene(Scene& scene)
{
    kit::AddCamera(scene);
    SceneObject& controller = scene.Create("GameController");
    controller.tag = tags::kGameController;
    GameController& gc = controller.Add<GameController>();
    controller.Add<AudioSource>().clip = kit::Clip(scene, "crash");
    SetArt(scene, gc);

    // The controller switches the music on when the flight starts.
    SceneObject& music = kit::AddMusic(scene, "JourneyMusic", "music_run");
    // Full volume: a potion dips the music to half and brings it back to full.
    music.Get<AudioSource>()->SetVolume(1.0f);
    music.SetActive(false);
    gc.bgMusic = &music;

    AddJourneyWorld(scene, gc);
    PlayerScript& player = AddWitch(scene, gc, music);
    AddJourneyTemplates(scene, gc);
    AddJourneyHud(scene, gc, player);
    AddEndOfRunScreens(scene, gc);
    gc.loadingScreen = &AddLoadingScreen(scene);
}

} // namespace moonbrew
