/*
 * Places its object at the end of the bar's fill and sets its image's alpha, full on a change and
 * fading otherwise.
 */
#include "achievements/FillGlint.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace moonbrew
{

void FillGlint::VisitFields(FieldVisitor& v)
{
    Visit(v, "fill", fill);
    Visit(v, "fadeSeconds", fadeSeconds);
}

void FillGlint::OnStart()
{
    // Starting from the present amount keeps an already filled bar from flashing.
    lastAmount = fill->FillAmount();
    brightness = 0.0f;
    Show();
}

void FillGlint::OnFrame()
{
    const float amount = fill->FillAmount();
    if (amount != lastAmount)
        brightness = 1.0f;
    else
        brightness = std::max(0.0f, brightness - Time().DeltaTime() / fadeSeconds);
    // Stored before Show(), which places the spark by it.
    lastAmount = amount;
    Show();
}

void FillGlint::Show()
{
    const SceneObject& bar = fill->Object();
    // Taken from the bar's centre: at x = 100, 200 wide and a quarter full, left is 0 and the
    // spark sits at 50.
    const float left = bar.localPosition.x - fill->size.x / 2;
    Object().localPosition.x = left + fill->size.x * lastAmount;
    if (Image* image = Object().Get<Image>())
        image->color.a = brightness;
}

} // namespace moonbrew
