/*
 * Switches its own object off in the first frame that is paused or brings a tap beside the
 * controls.
 */
#include "journey/TapAgainHint.h"

#include "journey/GameController.h"
#include "journey/PlayerScript.h"
#include "platform/Input.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

void TapAgainHint::OnFrame()
{
    if (gc->gamePaused || PlayerScript::TappedThisFrame(*this))
        Object().SetActive(false);
}

} // namespace moonbrew
