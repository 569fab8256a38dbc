#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

#include "platform/Math.h"

namespace moonbrew
{

class Runtime;
class Scene;
class SceneObject;

// Runs the game with no window and no sound from a script of commands, one a
// line, at a fixed frame of 1/60 s. Standard output carries only the dump
// lines; everything else goes to standard error. See README.md for the
// commands.
class HeadlessDriver
{
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    using Screenshot = std::function<bool(const std::filesystem::path&, std::string& error)>;
    // Called once per frame before it runs (the autopilot plays through it).
    using FrameHook = std::function<void()>;

    HeadlessDriver(Runtime& runtime, std::ostream& out, std::ostream& err);

    void SetScreenshot(Screenshot s) { screenshot = std::move(s); }
    void SetFrameHook(FrameHook h) { frameHook = std::move(h); }

    // Runs the script to its end or to `quit`; returns the process exit code:
    // 0, or 2 for a bad script line (named in the message).
    int Run(std::istream& script, const std::string& scriptName);
    // Runs the script in `file`; 2 when it cannot be read (a folder, say).
    int RunFile(const std::filesystem::path& file);

private:
    struct Failure
    {
        std::string message;
    };

    void Execute(const std::string& command, std::istringstream& args, const std::string& line);
    static void NoArguments(const std::string& command, std::istringstream& args);
    void RunFrames(long long count);
    void Press(const std::string& name);
    // Says when the press just handled did not reach the control or it could not react.
    void JudgePress(const std::string& name, const Scene& scene, const SceneObject& target);
    bool PointAt(std::istringstream& args, float& x, float& y);
    static Vec2 ScreenPointOf(const Scene& scene, const SceneObject& target);
    void Pointer(int kind, float x, float y);
    void Load(int index);
    void SetPref(std::istringstream& args);
    void Note(const std::string& text);

    Runtime& runtime;
    std::ostream& out;
    std::ostream& err;
    Screenshot screenshot;
    FrameHook frameHook;
    bool quit = false;
};

} // namespace moonbrew
