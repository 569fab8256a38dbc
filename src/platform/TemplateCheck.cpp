#include "platform/TemplateCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Scene.h"

namespace moonbrew
{

namespace
{

using Address = std::uintptr_t;

Address AddressOf(const void* p)
{
    return reinterpret_cast<Address>(p);
}

// "Berry/Leaf": an object's name under the top of its template or copy.
std::string PathOf(const SceneObject& o)
{
    std::string path = o.name;
    for (const SceneObject* p = o.Parent(); p && p->IsTemplate() == o.IsTemplate(); p = p->Parent())
        path = p->name + "/" + path;
    return path;
}

// The memory a template is made of: its objects and their components. Any
// address inside it belongs to one template object.
class TemplateExtent
{
public:
    explicit TemplateExtent(const SceneObject& top) { Add(top); }

    const SceneObject* Owner(Address address) const
    {
        for (const Range& r : ranges)
            if (address >= r.begin && address < r.end)
                return r.object;
        return nullptr;
    }

private:
    struct Range
    {
        Address begin;
        Address end;
        const SceneObject* object;
    };

    void Add(const SceneObject& o)
    {
        ranges.push_back({AddressOf(&o), AddressOf(&o) + sizeof(SceneObject), &o});
        for (const auto& c : o.Components())
        {
            const auto bytes = c->Storage();
            // A component that does not show its bytes is known by its address.
            const Address begin = AddressOf(bytes.empty() ? static_cast<const void*>(c.get()) : bytes.data());
            ranges.push_back({begin, begin + std::max<Address>(bytes.size(), 1), &o});
        }
        for (const SceneObject* child : o.Children())
            Add(*child);
    }

    std::vector<Range> ranges;
};

// Collects the listed references of one component that lead into the template.
class ReferenceFinder : public FieldVisitorBase
{
public:
    explicit ReferenceFinder(const TemplateExtent& extent) : extent(extent) {}

    struct Found
    {
        std::string field;
        Address target;
        const SceneObject* owner;
    };
    std::vector<Found> found;

    void Field(const char* name, SceneObject*& value) override { Check(name, value); }
    void Field(const char* name, Component*& value) override { Check(name, value); }
    void Field(const char* name, std::vector<SceneObject*>& values) override
    {
        for (SceneObject* v : values)
            Check(name, v);
    }
    void Field(const char* name, std::vector<Component*>& values) override
    {
        for (Component* v : values)
            Check(name, v);
    }

private:
    void Check(const char* name, const void* value)
    {
        if (const SceneObject* owner = extent.Owner(AddressOf(value)))
            found.push_back({name, AddressOf(value), owner});
    }

    const TemplateExtent& extent;
};

void CheckComponent(const SceneObject& object, Component& component, const TemplateExtent& extent,
                    std::vector<std::string>& out)
{
    const std::string where = PathOf(object) + ": " + component.TypeName();
    ReferenceFinder finder(extent);
    component.VisitFields(finder);
    for (const auto& f : finder.found)
        out.push_back(where + " field '" + f.field + "' refers to template object '" + PathOf(*f.owner) + "'");

    // A field left out of VisitFields kept the template's address when the
    // component was copied: look for it among the component's own words.
    const auto bytes = component.Storage();
    const auto wordAt = [&](size_t at)
    {
        Address word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        return word;
    };
    // A short string keeps its characters in a buffer of its own, which it
    // points at, and a move copies that buffer whole, unused tail and all:
    // whatever the stack held there before. Those bytes are no reference.
    std::vector<bool> inShortString(bytes.size() / alignof(Address) + 1, false);
    constexpr size_t kBufferOffset = 2 * sizeof(Address);
    for (size_t at = 0; at + kBufferOffset + 2 * sizeof(Address) <= bytes.size(); at += alignof(Address))
        if (wordAt(at) == AddressOf(bytes.data() + at + kBufferOffset))
            for (size_t b = at + kBufferOffset; b < at + kBufferOffset + 2 * sizeof(Address); b += alignof(Address))
                inShortString[b / alignof(Address)] = true;
    for (size_t at = 0; at + sizeof(Address) <= bytes.size(); at += alignof(Address))
    {
        if (inShortString[at / alignof(Address)])
            continue;
        const Address word = wordAt(at);
        const SceneObject* owner = extent.Owner(word);
        if (!owner)
            continue;
        const bool listed = std::any_of(finder.found.begin(), finder.found.end(),
                                        [&](const auto& f) { return f.target == word; });
        if (!listed)
            out.push_back(where + " holds a reference to template object '" + PathOf(*owner) + "' at byte " +
                          std::to_string(at) + " that VisitFields does not list");
    }
}

void CheckCopy(const SceneObject& copy, const TemplateExtent& extent, std::vector<std::string>& out)
{
    for (const auto& c : copy.Components())
        CheckComponent(copy, *c, extent, out);
    for (const SceneObject* child : copy.Children())
        CheckCopy(*child, extent, out);
}

} // namespace

std::vector<std::string> FindReferencesIntoTemplates(Scene& scene)
{
    std::vector<std::string> out;
    if (scene.IsLive())
    {
        out.push_back("the scene has started: its templates are checked only before it starts");
        return out;
    }
    for (SceneObject* top : scene.Templates())
    {
        const TemplateExtent extent(*top);
        CheckCopy(scene.Copy(*top, top->localPosition), extent, out);
    }
    return out;
}

} // namespace moonbrew
