/*
 * Chooses the caption by stage first and, while filling, by how many ingredients are missing, then
 * passes it on to the label.
 */
#include "lab/MeterCaption.h"

#include "platform/Ui.h"

namespace moonbrew
{

std::string MeterCaption(BrewStage stage, int ingredients, int needed)
{
    switch (stage)
    {
    case BrewStage::Boiling:
        return "Boiling...";
    case BrewStage::Brewed:
        return "Take or throw";
    case BrewStage::Filling:
        break;
    }
    // Only Filling gets here: with 6 needed, 6 or more is ready, 2 gives "4 more" and 0 gives "6
    // to brew".
    if (ingredients >= needed)
        return "Ready to boil!";
    const std::string missing = std::to_string(needed - ingredients);
    return ingredients <= 0 ? missing + " to brew" : missing + " more";
}

void ShowMeterCaption(Label* caption, BrewStage stage, int ingredients, int needed)
{
    if (!caption)
        return;
    std::string text = MeterCaption(stage, ingredients, needed);
    if (caption->text != text)
        caption->text = std::move(text);
}

} // namespace moonbrew
