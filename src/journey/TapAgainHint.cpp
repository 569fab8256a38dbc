#include "journey/TapAgainHint.h"

#include "journey/GameController.h"
#include "platform/Input.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

void TapAgainHint::OnFrame()
{
    if (gc->gamePaused || PlayerInput().PrimaryPressedThisFrame())
        Object().SetActive(false);
}

} // namespace moonbrew
