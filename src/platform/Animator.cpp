/*
 * Steps named states through time and turns the current one into a sprite on the object's image
 * plus an offset, scale and alpha for drawing. Play and Advance change the current state or its
 * time, and both finish in Apply, which works out the whole look afresh from those two values.
 * SetBool reaches Play through the transition list.
 */
#include "platform/Animator.h"

#include <cmath>

#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace moonbrew
{

float AnimationState::Length() const
{
    const float framesLength = frames.size() * frameDuration;
    const float keysLength = keys.empty() ? 0.0f : keys.back().time;
    return std::max(framesLength, keysLength);
}

const AnimationState* Animator::Find(const std::string& name) const
{
    for (const AnimationState& s : states)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Playing the current state again restarts it from time 0; an unknown name leaves everything as it
// was.
void Animator::Play(const std::string& state)
{
    if (!Find(state))
        return;
    current = state;
    stateTime = 0.0f;
    Apply();
}

void Animator::SetBool(const std::string& parameter, bool value)
{
    // A parameter not set before counts as a change even when set to false, although GetBool
    // already reads it as false.
    const auto old = parameters.find(parameter);
    if (old != parameters.end() && old->second == value)
        return;
    parameters[parameter] = value;
    for (const AnimatorTransition& t : transitions)
    {
        const bool matches = t.parameter.empty() || GetBool(t.parameter) == t.value;
        if (!matches)
            continue;
        // The first match ends the search even when its state is already playing, so that state is
        // not restarted and no later fallback takes over.
        if (t.state != current)
            Play(t.state);
        return;
    }
}

bool Animator::GetBool(const std::string& parameter) const
{
    const auto found = parameters.find(parameter);
    return found != parameters.end() && found->second;
}

void Animator::OnStateEnd(std::string state, std::function<void(SceneObject&)> handler)
{
    endHandlers.emplace_back(std::move(state), std::move(handler));
}

void Animator::Advance(float seconds)
{
    const AnimationState* state = Find(current);
    if (!state || !IsLive())
        return;
    const float length = state->Length();
    const float before = stateTime;
    stateTime += seconds;
    // A state with no length never ends: its time just grows and no end handler runs.
    if (length <= 0.0f || stateTime < length)
    {
        Apply();
        return;
    }
    // Reached the end of the state in this frame.
    const std::string ended = current;
    if (state->loop)
        stateTime = std::fmod(stateTime, length);
    else if (!state->next.empty() && Find(state->next))
    {
        current = state->next;
        stateTime = 0.0f;
    }
    else
        stateTime = length;
    Apply();
    // A state held on its end has `before` equal to `length` from the next frame on, so its
    // handlers are not called again.
    if (before < length || state->loop)
    {
        // Iterating a copy lets a handler call OnStateEnd without invalidating this loop.
        const auto handlers = endHandlers;
        for (const auto& [name, handler] : handlers)
            if (name == ended)
                handler(Object());
    }
}

void Animator::Apply()
{
    const AnimationState* state = Find(current);
    visualOffset = {};
    visualScale = 1.0f;
    visualAlpha = 1.0f;
    if (!state)
        return;
    if (!state->frames.empty())
    {
        const int count = static_cast<int>(state->frames.size());
        int frame = state->frameDuration > 0 ? static_cast<int>(stateTime / state->frameDuration) : 0;
        // At 0.1 seconds a frame, time 0.25 shows frame 2. A four-frame state held at 0.4 would
        // give 4, which the clamp brings back to 3.
        frame = std::clamp(frame, 0, count - 1);
        // Components are only ever added to an object, and each addition
        // changes the hierarchy's version.
        const unsigned long long version = GetScene().HierarchyVersion();
        if (imageVersion.value != version)
        {
            image.value = Object().Get<Image>();
            imageVersion.value = version;
        }
        if (image.value)
            image.value->sprite = state->frames[frame];
    }
    const auto& keys = state->keys;
    if (keys.empty())
        return;
    size_t i = 0;
    // Keys must be in ascending time: the search stops at the first later key, and Length reads
    // only the last. Past the last key `b` equals `a`, the span is 0 and that key's values hold.
    while (i + 1 < keys.size() && keys[i + 1].time <= stateTime)
        ++i;
    const AnimationKey& a = keys[i];
    const AnimationKey& b = i + 1 < keys.size() ? keys[i + 1] : keys[i];
    const float span = b.time - a.time;
    const float t = span > 0 ? (stateTime - a.time) / span : 0.0f;
    visualOffset = {Lerp(a.offset.x, b.offset.x, t), Lerp(a.offset.y, b.offset.y, t)};
    visualScale = Lerp(a.scale, b.scale, t);
    visualAlpha = Lerp(a.alpha, b.alpha, t);
}

void Animator::LiveChanged(bool live)
{
    if (!live)
    {
        // A stopped animator leaves its object as it is drawn without it.
        visualOffset = {};
        visualScale = 1.0f;
        visualAlpha = 1.0f;
        return;
    }
    if (!states.empty())
        Play(states.front().name);
}

} // namespace moonbrew
