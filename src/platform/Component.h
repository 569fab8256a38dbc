#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "platform/Fields.h"

namespace moonbrew
{

class Scene;
class SceneObject;

// Anything attached to a scene object: an image, a body, an audio source, a
// behaviour. The object owns its components; a component never outlives it.
class Component
{
public:
    virtual ~Component() = default;

    SceneObject& Object() const { return *owner; }
    Scene& GetScene() const;

    // The class name as the scene dump and tests know it.
    virtual const char* TypeName() const = 0;
    // A new, independent copy with the same values, not yet attached.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Lists the fields by name (see FieldVisitor).
    virtual void VisitFields(FieldVisitor&) {}
    // The bytes of the whole component object, so that a check can find a
    // reference that VisitFields leaves out (see TemplateCheck.h).
    virtual std::span<const std::byte> Storage() const { return {}; }

    // Components that move by themselves (an animation, a playing clip, a
    // layout) say so when they are attached; the scene then advances them once
    // a frame while they are live, and never visits the others.
    virtual bool AdvancesEachFrame() const { return false; }
    virtual void Advance(float /*seconds*/) {}

    bool Enabled() const { return enabled; }
    void SetEnabled(bool on);
    // Enabled, and its object active in the tree of a live scene (defined
    // with SceneObject, whose flags it reads).
    inline bool IsLive() const;

protected:
    Component() = default;
    Component(const Component&) = default;
    Component& operator=(const Component&) = delete;

    // Engine hooks. Attached: the component has its owner. LiveChanged: IsLive()
    // turned on or off. Detaching: the object is being destroyed.
    virtual void Attached() {}
    virtual void LiveChanged(bool /*live*/) {}
    virtual void Detaching() {}

private:
    friend class SceneObject;
    friend class Scene;

    SceneObject* owner = nullptr;
    bool enabled = true;
    bool live = false;
};

// Makes a component in memory that is zero before it is built, so that the
// bytes no constructor writes (padding, the unused room of a short string)
// hold no stale values that could pass for references (see TemplateCheck.h).
template <class T, class... Args>
std::unique_ptr<T> MakeComponent(Args&&... args)
{
    void* memory = ::operator new(sizeof(T));
    std::memset(memory, 0, sizeof(T));
    try
    {
        return std::unique_ptr<T>(new (memory) T(std::forward<Args>(args)...));
    }
    catch (...)
    {
        ::operator delete(memory);
        throw;
    }
}

// Gives a component class its Clone by copy construction.
template <class Derived, class Base = Component>
class Cloneable : public Base
{
public:
    std::unique_ptr<Component> Clone() const override
    {
        return MakeComponent<Derived>(static_cast<const Derived&>(*this));
    }
    std::span<const std::byte> Storage() const override
    {
        return std::as_bytes(std::span(static_cast<const Derived*>(this), 1));
    }
};

// A value that belongs to one live instance and is not copied with its
// component (a physics handle, a playing channel): copies start empty.
template <class T>
struct RuntimeHandle
{
    T value{};

    RuntimeHandle() = default;
    RuntimeHandle(const RuntimeHandle&) : value{} {}
    RuntimeHandle& operator=(const RuntimeHandle&)
    {
        value = T{};
        return *this;
    }
};

} // namespace moonbrew
