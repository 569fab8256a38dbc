/*
 * Plays the voice on activation, unless it is still within kTogether of its last start.
 */
#include "achievements/CoinDing.h"

#include "platform/AudioSource.h"

namespace moonbrew
{

namespace
{
constexpr float kTogether = 0.1f; // seconds
} // namespace

void CoinDing::OnActivated()
{
    if (!voice->IsPlaying() || voice->PlaybackTime() >= kTogether)
        voice->Play();
}

} // namespace moonbrew
