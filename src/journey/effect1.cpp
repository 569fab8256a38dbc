/*
 * Activation sets the one controller flag that matches the object's name and starts a timed
 * routine that later clears all five. An object with another name sets no flag. Callers set
 * `duration` before activating.
 */
#include "journey/effect1.h"

#include "journey/GameController.h"
#include "journey/Hide2X.h"
#include "platform/AudioSource.h"
#include "platform/Clock.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

void effect1::VisitFields(FieldVisitor& v)
{
    Visit(v, "duration", duration);
    Visit(v, "gc", gc);
    Visit(v, "bgMusic", bgMusic);
}

void effect1::SetMusicVolume(float from, float to)
{
    if (AudioSource* music = bgMusic->Get<AudioSource>())
        music->SetVolume(Lerp(from, to, static_cast<float>(Time().Time())));
}

void effect1::OnActivated()
{
    const std::string& kind = Object().name;
    if (kind == "effect1")
        gc->blueAction = true;
    else if (kind == "effect2")
        gc->redAction = true;
    else if (kind == "effect3")
    {
        // The count restarts with each green potion, so nothing carries over from an earlier one.
        gc->greenActionCount = 0;
        gc->greenAction = true;
    }
    else if (kind == "effect4")
        gc->yellowAction = true;
    else if (kind == "effect5")
        gc->violetAction = true;

    // The music steps back while the potion's own sound plays.
    SetMusicVolume(1.0f, 0.5f);
    const AudioSource* sound = Object().Get<AudioSource>();
    // Without a sound source the volume is due to come back after zero seconds.
    Invoke([this] { GetVolumeBackUp(); }, sound ? sound->clip.length : 0.0f);
    StartRoutine(HideMe());
}

void effect1::GetVolumeBackUp()
{
    SetMusicVolume(0.5f, 1.0f);
}

Routine effect1::HideMe()
{
    co_await WaitSeconds(duration);
    // Only one potion works at a time, so the end of any clears them all.
    gc->blueAction = false;
    gc->redAction = false;
    gc->greenAction = false;
    gc->yellowAction = false;
    gc->doubleEnergyImage->Get<Hide2X>()->activated = false;
    gc->violetAction = false;
    // Going inactive is what lets the next SetActive(true) count as a new activation and start the
    // effect again.
    Object().SetActive(false);
}

} // namespace moonbrew
