#pragma once

// Parts for engine tests: a probe behaviour that writes every event it gets
// into a journal shared with its copies ("Hero frame", "Zone trigger-begin
// Hero") and can run an action on any event, so a test can act from inside the
// frame loop; a comparison of positions with a tolerance; and a mark that
// tells when a routine's coroutine frame has gone.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Behaviour.h"
#include "platform/Clock.h"
#include "platform/Physics.h"
#include "platform/SceneObject.h"

namespace moonbrew::test
{

struct Journal
{
    std::vector<std::string> lines;

    int Count(const std::string& line) const
    {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // The lines that start with `who `, without that prefix.
    std::vector<std::string> Of(const std::string& who) const
    {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.rfind(who + " ", 0) == 0)
                found.push_back(line.substr(who.size() + 1));
        return found;
    }
    // The same, leaving out the frame and physics-step lines that come every frame.
    std::vector<std::string> EventsOf(const std::string& who) const
    {
        std::vector<std::string> found;
        for (const std::string& line : Of(who))
            if (line != "frame" && line != "physics-step")
                found.push_back(line);
        return found;
    }
    void Clear() { lines.clear(); }
};

class Probe : public Cloneable<Probe, Behaviour>, public PointerHandler
{
public:
    explicit Probe(std::shared_ptr<Journal> j) : journal(std::move(j)) {}

    const char* TypeName() const override { return "Probe"; }

    // Runs `action` after the event is written down. Events: created,
    // activated, deactivated, start, frame, physics-step, trigger-begin,
    // trigger-end, press, drag, release, enter, leave.
    void On(const std::string& event, std::function<void()> action) { actions[event] = std::move(action); }

    void OnCreated() override { Note("created"); }
    void OnActivated() override { Note("activated"); }
    void OnDeactivated() override { Note("deactivated"); }
    void OnStart() override { Note("start"); }
    void OnFrame() override { Note("frame"); }
    void OnPhysicsStep() override { Note("physics-step"); }
    void OnTriggerBegin(Collider& other) override { Note("trigger-begin", other.Object().name); }
    void OnTriggerEnd(Collider& other) override { Note("trigger-end", other.Object().name); }
    void OnFocusLost() override { Note("focus-lost"); }
    void OnPointerPress(const PointerEvent&) override { Note("press"); }
    void OnPointerDrag(const PointerEvent&) override { Note("drag"); }
    void OnPointerRelease(const PointerEvent&) override { Note("release"); }
    void OnPointerEnter(const PointerEvent&) override { Note("enter"); }
    void OnPointerLeave(const PointerEvent&) override { Note("leave"); }

private:
    void Note(const std::string& event, const std::string& detail = {})
    {
        journal->lines.push_back(Object().name + " " + event + (detail.empty() ? "" : " " + detail));
        const auto found = actions.find(event);
        if (found != actions.end() && found->second)
        {
            // The action may replace itself; run a copy.
            const auto action = found->second;
            action();
        }
    }

    std::shared_ptr<Journal> journal;
    std::map<std::string, std::function<void()>> actions;
};

// Positions come out of sums and products of floats; compare them loosely.
inline ::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance = 1e-4f)
{
    if (Distance(actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

// Sets a flag when the coroutine frame goes, which is how a routine that is
// ended from outside shows it has really gone.
struct EndMark
{
    bool* ended;
    ~EndMark() { *ended = true; }
};

} // namespace moonbrew::test
