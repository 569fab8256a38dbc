#pragma once

// The real journey scene in the headless runtime, with handles on its parts.

#include "GameTestSupport.h"
#include "journey/BerryScript.h"
#include "journey/Chunk.h"
#include "journey/GameController.h"
#include "journey/PlayerScript.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Physics.h"
#include "platform/PreferenceStore.h"
#include "shell/SceneLoading.h"
#include "state/SavedKeys.h"

namespace moonbrew::test
{

class JourneyTest : public GameTest
{
protected:
    // Opens the journey and runs its first frame (the scene start).
    void OpenJourney() { Start(scenes::kJourney); }
    GameController& Gc() { return Get<GameController>("GameController"); }
    SceneObject& Witch() { return Find("Witch"); }
    Body& WitchBody() { return *Witch().Get<Body>(); }
    PlayerScript& Player() { return *Witch().Get<PlayerScript>(); }
    SceneObject& ChunkObject(int i) { return *Gc().bgTransform[static_cast<size_t>(i)]; }
    ChunkParts Chunk(int i) { return PartsOf(ChunkObject(i)); }
    float Energy() { return Gc().energyBar->FillAmount(); }
    const std::string& DistanceText() { return Gc().distanceTravelled->text; }

    // The player's first tap, on the tap-to-start control.
    void TapToStart() { Press("TapToStart"); }
    // Starts the run and takes the witch out of the world, so that only the
    // controller's own clock decides what happens.
    void FlyWithoutWitch()
    {
        TapToStart();
        Witch().SetActive(false);
    }
    // Starts the run with the witch out of harm's way: nothing in the world
    // touches her, so no hazard can end the run.
    void FlyUntouchable()
    {
        TapToStart();
        for (Collider* c : Witch().GetAll<Collider>())
            c->SetEnabled(false);
    }
    void SetHolder(int n, int potion, int duration)
    {
        Prefs().SetInt(keys::kHolder[static_cast<size_t>(n - 1)], potion);
        Prefs().SetInt(keys::kHolderDuration[static_cast<size_t>(n - 1)], duration);
    }
};

} // namespace moonbrew::test
