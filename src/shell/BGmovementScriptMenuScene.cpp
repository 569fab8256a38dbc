/*
 * Shifts x by the frame's time step, so the drift keeps its speed at any frame rate.
 */
#include "shell/BGmovementScriptMenuScene.h"

#include "platform/Clock.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

void BGmovementScriptMenuScene::OnFrame()
{
    Vec3& p = Object().localPosition;
    p = {p.x - Time().DeltaTime(), p.y, 0.0f};
}

} // namespace moonbrew
