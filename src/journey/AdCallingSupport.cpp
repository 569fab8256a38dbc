#include "journey/AdCallingSupport.h"

#include "journey/GameController.h"
#include "platform/Scene.h"

namespace moonbrew
{

void AdCallingSupport::CallAd()
{
    SceneObject* holder = GetScene().FindWithTag("GameController");
    if (GameController* gc = holder ? holder->Get<GameController>() : nullptr)
        gc->WatchAdDecision();
}

} // namespace moonbrew
