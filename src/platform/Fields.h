#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "platform/Assets.h"
#include "platform/AudioLibrary.h"
#include "platform/Math.h"

namespace moonbrew
{

class Component;
class SceneObject;

// Behaviours list their fields through a visitor. One listing serves the
// scene dump (names and values), template copies (references into the copied
// subtree are redirected to the copies) and tests that read fields by name.
class FieldVisitor
{
public:
    virtual ~FieldVisitor() = default;

    virtual void Field(const char* name, bool& value) = 0;
    virtual void Field(const char* name, int& value) = 0;
    virtual void Field(const char* name, float& value) = 0;
    virtual void Field(const char* name, std::string& value) = 0;
    virtual void Field(const char* name, Color& value) = 0;
    virtual void Field(const char* name, Vec3& value) = 0;
    virtual void Field(const char* name, Sprite& value) = 0;
    virtual void Field(const char* name, AudioClip& value) = 0;
    virtual void Field(const char* name, SceneObject*& value) = 0;
    virtual void Field(const char* name, Component*& value) = 0;
    virtual void Field(const char* name, std::vector<int>& value) = 0;
    virtual void Field(const char* name, std::vector<std::string>& value) = 0;
    virtual void Field(const char* name, std::vector<Sprite>& value) = 0;
    virtual void Field(const char* name, std::vector<SceneObject*>& value) = 0;
    virtual void Field(const char* name, std::vector<Component*>& value) = 0;
};

// Visit(v, "name", field) accepts any field type the visitor knows, and also
// pointers to any component class, which travel as Component pointers.
template <class T>
void Visit(FieldVisitor& visitor, const char* name, T& value)
{
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Component, std::remove_pointer_t<T>>)
    {
        Component* base = value;
        visitor.Field(name, base);
        value = static_cast<T>(base);
    }
    else
    {
        visitor.Field(name, value);
    }
}

template <class T>
void Visit(FieldVisitor& visitor, const char* name,
           std::vector<T*>& values) requires std::is_base_of_v<Component, T>
{
    std::vector<Component*> base(values.begin(), values.end());
    visitor.Field(name, base);
    values.clear();
    for (Component* c : base)
        values.push_back(static_cast<T*>(c));
}

// A visitor that ignores everything; derive from it to handle a few types.
class FieldVisitorBase : public FieldVisitor
{
public:
    void Field(const char*, bool&) override {}
    void Field(const char*, int&) override {}
    void Field(const char*, float&) override {}
    void Field(const char*, std::string&) override {}
    void Field(const char*, Color&) override {}
    void Field(const char*, Vec3&) override {}
    void Field(const char*, Sprite&) override {}
    void Field(const char*, AudioClip&) override {}
    void Field(const char*, SceneObject*&) override {}
    void Field(const char*, Component*&) override {}
    void Field(const char*, std::vector<int>&) override {}
    void Field(const char*, std::vector<std::string>&) override {}
    void Field(const char*, std::vector<Sprite>&) override {}
    void Field(const char*, std::vector<SceneObject*>&) override {}
    void Field(const char*, std::vector<Component*>&) override {}
};

} // namespace moonbrew
