#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/AudioLibrary.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

// Marks the root of the screen elements. Everything below it is laid out in
// logical canvas pixels (1280 x 720, origin top-left, y down), each element's
// position being its centre, and is drawn over the world.
class Canvas : public Cloneable<Canvas>
{
public:
    const char* TypeName() const override { return "Canvas"; }

    int sortOrder = 0; // canvases are drawn from low to high
};

enum class FillMethod
{
    None,
    Horizontal, // fills from the left
    Vertical,   // fills from the bottom
    Radial      // fills clockwise from the top
};

// A picture (or, with no sprite, a plain rectangle of its colour). On the
// canvas its size is in canvas pixels; on a world object in world units.
class Image : public Cloneable<Image>
{
public:
    Image() = default;
    Image(Sprite s, Vec2 sz) : sprite(std::move(s)), size(sz) {}

    const char* TypeName() const override { return "Image"; }

    Sprite sprite;
    Color color = kWhite;
    Vec2 size{100.0f, 100.0f};
    FillMethod fillMethod = FillMethod::None;
    bool raycastTarget = true; // takes part in pointer hit-testing
    int order = 0;             // world images: drawing order among equal depths

    float FillAmount() const { return fillAmount; }
    // Always kept within 0..1; a fill that is not a number (0 / 0 from an
    // empty gauge) shows as empty.
    void SetFillAmount(float amount) { fillAmount = std::isnan(amount) ? 0.0f : Clamp01(amount); }

private:
    float fillAmount = 1.0f;
};

enum class TextAlign
{
    Left,
    Center,
    Right
};

// A line (or wrapped lines) of text in the bundled font, within its box.
class Label : public Cloneable<Label>
{
public:
    Label() = default;
    Label(std::string t, float px, Vec2 box) : text(std::move(t)), fontSize(px), size(box) {}

    const char* TypeName() const override { return "Label"; }

    std::string text;
    Color color = kWhite;
    float fontSize = 32.0f; // canvas pixels
    Vec2 size{400.0f, 60.0f};
    TextAlign alignment = TextAlign::Center;
    bool raycastTarget = false;
};

// Reacts to a click: a press and a release over it. A button that is not
// interactable, or not enabled, does nothing and looks dimmed. Handlers get
// the button's own object, so that in a copy of a template they reach the
// copy's parts (a handler that captures template pointers would not).
class Button : public Cloneable<Button>
{
public:
    const char* TypeName() const override { return "Button"; }

    bool interactable = true;
    std::vector<std::function<void(SceneObject&)>> onClick;
    AudioClip clickSound;

    void AddClick(std::function<void(SceneObject&)> handler) { onClick.push_back(std::move(handler)); }
    // For handlers that reach only objects outside any template.
    void AddClick(std::function<void()> handler)
    {
        onClick.push_back([handler = std::move(handler)](SceneObject&) { handler(); });
    }
    // Runs the click handlers when the button can react; tells whether it did.
    bool Click();
    bool CanReact() const { return interactable && IsLive(); }

    bool pressed = false; // held down by the pointer right now (drawn pressed)
};

// An on/off switch. A click flips it; setting it from code notifies the
// handlers too, when the value changes. Like a button's, its handlers get the
// toggle's own object.
class Toggle : public Cloneable<Toggle>
{
public:
    const char* TypeName() const override { return "Toggle"; }

    bool interactable = true;
    std::vector<std::function<void(SceneObject&, bool)>> onValueChanged;

    void AddValueChanged(std::function<void(SceneObject&, bool)> handler)
    {
        onValueChanged.push_back(std::move(handler));
    }
    void AddValueChanged(std::function<void(bool)> handler)
    {
        onValueChanged.push_back([handler = std::move(handler)](SceneObject&, bool on) { handler(on); });
    }
    Sprite onSprite;  // shown by the object's image when on, if set
    Sprite offSprite; // and when off
    AudioClip clickSound;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool on);
    bool Click();
    bool CanReact() const { return interactable && IsLive(); }

private:
    void Attached() override { ShowState(); }
    void ShowState();
    bool isOn = true;
};

// Its object's children lie on one another, so only the last of them (the top
// one) is drawn and takes the pointer; the ones beneath cost nothing in a
// frame however many there are.
class Stack : public Cloneable<Stack>
{
public:
    const char* TypeName() const override { return "Stack"; }
};

// Places the active children of its object in a grid of equal cells, row by
// row from the top-left, centred on the object.
class GridLayout : public Cloneable<GridLayout>
{
public:
    const char* TypeName() const override { return "GridLayout"; }

    Vec2 cellSize{100.0f, 100.0f};
    Vec2 spacing{10.0f, 10.0f};
    int columns = 4;

    void Arrange();
    // Children come and go: the grid is arranged again every frame.
    bool AdvancesEachFrame() const override { return true; }
    void Advance(float) override { Arrange(); }
};

} // namespace moonbrew
