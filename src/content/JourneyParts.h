#pragma once

namespace moonbrew
{

class GameController;
class PlayerScript;
class Scene;
class SceneObject;

// The journey scene is built in a few parts (JourneyScene.cpp puts them
// together). Each part wires its own references into the controller.

// JourneyWorld.cpp: the backdrop layers, the four chunks, the brambles, the
// sky limit and the recycling zone.
void AddJourneyWorld(Scene& scene, GameController& gc);
// JourneyWitch.cpp: the witch with her potion auras, the explosion and the
// rare-berry sparkle templates.
PlayerScript& AddWitch(Scene& scene, GameController& gc, SceneObject& music);
void AddJourneyTemplates(Scene& scene, GameController& gc);
// JourneyHud.cpp: the screen elements of the flight.
void AddJourneyHud(Scene& scene, GameController& gc, PlayerScript& player);
// JourneyScreens.cpp: the end-of-run screens and the pause panel over the
// HUD, and what the phone's back button presses (the HUD must come first).
void AddEndOfRunScreens(Scene& scene, GameController& gc);

} // namespace moonbrew
