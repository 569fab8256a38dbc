#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace moonbrew
{

class Image;

// One keyframe of a tween: at `time` seconds into the state the object is
// drawn moved by `offset` (its own units), scaled by `scale`, faded by `alpha`.
struct AnimationKey
{
    float time = 0.0f;
    Vec2 offset;
    float scale = 1.0f;
    float alpha = 1.0f;
};

// A named animation: sprite frames for the object's image, a tween, or both.
struct AnimationState
{
    std::string name;
    std::vector<Sprite> frames;
    float frameDuration = 0.1f;
    std::vector<AnimationKey> keys;
    bool loop = true;
    std::string next; // a state that does not loop goes on to this one, if set

    float Length() const;
};

// When parameter `parameter` takes `value`, go to `state`. An empty parameter
// matches always: a fallback. Checked in order whenever a parameter changes.
struct AnimatorTransition
{
    std::string parameter;
    bool value = true;
    std::string state;
};

// Plays animation states on its object: the first state when it becomes
// active, others by name or through boolean parameters. Content can bind an
// operation to the end of a state.
class Animator : public Cloneable<Animator>
{
public:
    const char* TypeName() const override { return "Animator"; }

    std::vector<AnimationState> states;
    std::vector<AnimatorTransition> transitions;

    void Play(const std::string& state);
    void SetBool(const std::string& parameter, bool value);
    bool GetBool(const std::string& parameter) const;
    // `handler` runs each time `state` reaches its end (every cycle of a loop).
    // It gets the animator's own object, so it stays right in copies.
    void OnStateEnd(std::string state, std::function<void(SceneObject&)> handler);

    const std::string& CurrentState() const { return current; }
    float StateTime() const { return stateTime; }

    // What the renderer applies to the object and its children.
    Vec2 VisualOffset() const { return visualOffset; }
    float VisualScale() const { return visualScale; }
    float VisualAlpha() const { return visualAlpha; }

    bool AdvancesEachFrame() const override { return true; }
    void Advance(float seconds) override;

private:
    void LiveChanged(bool live) override;
    const AnimationState* Find(const std::string& name) const;
    void Apply();

    std::map<std::string, bool> parameters;
    std::vector<std::pair<std::string, std::function<void(SceneObject&)>>> endHandlers;
    std::string current;
    float stateTime = 0.0f;
    Vec2 visualOffset;
    float visualScale = 1.0f;
    float visualAlpha = 1.0f;
    // The image the frames are shown on, as last found on the object, and the
    // scene's hierarchy version it was found at (0: not yet looked for).
    RuntimeHandle<Image*> image;
    RuntimeHandle<unsigned long long> imageVersion;
};

} // namespace moonbrew
