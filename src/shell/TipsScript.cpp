/*
 * Draws one tip when the object is created and writes it to the label, if the child and its label
 * exist.
 */
#include "shell/TipsScript.h"

#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace moonbrew
{

namespace
{
constexpr int kTipCount = 12;
constexpr int kTipLabelChild = 2;
} // namespace

void TipsScript::VisitFields(FieldVisitor& v)
{
    Visit(v, "tips", tips);
}

void TipsScript::OnCreated()
{
    const int i = Rand().Range(0, kTipCount);
    SceneObject* holder = Object().Child(kTipLabelChild);
    Label* label = holder ? holder->Get<Label>() : nullptr;
    // A draw past the end of a shorter list leaves the label as it was: with 10 tips, a draw of 11
    // changes nothing.
    if (label && i < static_cast<int>(tips.size()))
        label->text = tips[static_cast<size_t>(i)];
}

} // namespace moonbrew
