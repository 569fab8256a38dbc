#pragma once

#include <string>

namespace moonbrew
{

class Label;

// Where a brew stands, as the ingredient meter's caption tells it.
enum class BrewStage
{
    Filling, // taking ingredients, or full and waiting for the boil button
    Boiling,
    Brewed // the product waits to be taken or thrown away
};

// The caption under the ingredient meter: what the player can do next.
// "6 to brew" on an empty cauldron, then "5 more" down to "1 more", "Ready to
// boil!" once it is full, "Boiling..." and "Take or throw".
std::string MeterCaption(BrewStage stage, int ingredients, int needed);

// Puts that caption into the label (none: nothing to do), touching the text
// only when it changes.
void ShowMeterCaption(Label* caption, BrewStage stage, int ingredients, int needed);

} // namespace moonbrew
