#include "journey/Hide2X.h"

#include "platform/SceneObject.h"

namespace moonbrew
{

namespace
{
constexpr float kShownFor = 5.0f;
} // namespace

void Hide2X::OnActivated()
{
    // Every showing hides itself after a while, the first and any later one.
    activated = true;
    StartRoutine(HideMe());
}

void Hide2X::Show()
{
    if (!Object().ActiveInTree())
    {
        Object().SetActive(true);
        return;
    }
    activated = true;
    StartRoutine(HideMe());
}

Routine Hide2X::HideMe()
{
    const int mine = ++showing;
    co_await WaitSeconds(kShownFor);
    if (mine == showing)
        HideThis();
}

void Hide2X::HideThis()
{
    Object().SetActive(false);
}

} // namespace moonbrew
