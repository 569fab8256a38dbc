#include "journey/ButtonFill.h"

#include "journey/GameController.h"
#include "platform/Clock.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace moonbrew
{

void ButtonFill::VisitFields(FieldVisitor& v)
{
    Visit(v, "consume", consume);
    Visit(v, "duration", duration);
    Visit(v, "changer", changer);
    Visit(v, "gc", gc);
}

void ButtonFill::OnStart()
{
    consume = false;
    changer = 0.0f;
}

void ButtonFill::OnFrame()
{
    if (!consume)
        return;
    Image* picture = Object().Get<Image>();
    if (picture->FillAmount() > 0.0f)
    {
        changer += Time().DeltaTime();
        picture->SetFillAmount(duration > 0.0f ? (duration - changer) / duration : 0.0f);
        return;
    }
    gc->EnablePotionUsage();
    consume = false;
}

} // namespace moonbrew
