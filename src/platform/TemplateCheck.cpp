#include "platform/TemplateCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

    // Text lies in listed strings, pictures and clips; the short ones keep
    // stale bytes beside their letters, which are no references.
    void Field(const char*, std::string& value) override { Text(value); }
    void Field(const char*, Sprite& value) override { Text(value); }
    void Field(const char*, AudioClip& value) override { Text(value); }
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

    struct Span
    {
        Address begin;
        Address end;
    };
    std::vector<Span> texts;

private:
    template <class T>
    void Text(const T& value)
    {
        texts.push_back({AddressOf(&value), AddressOf(&value) + sizeof(T)});
    }
    void Check(const char* name, const void* value)
    {
        if (const SceneObject* owner = extent.Owner(AddressOf(value)))
            found.push_back({name, AddressOf(value), owner});
    }

    const TemplateExtent& extent;
};

void CheckComponent(const SceneObject& object, Component& component, const Component& original,
                    const TemplateExtent& extent, std::vector<std::string>& out)
{
    const std::string where = PathOf(object) + ": " + component.TypeName();
    ReferenceFinder finder(extent);
    component.VisitFields(finder);
    for (const auto& f : finder.found)
        out.push_back(where + " field '" + f.field + "' refers to template object '" + PathOf(*f.owner) +
                      "'");

    // A behaviour's field left out of VisitFields was copied word for word and
    // kept the template's address: look for it among the behaviour's own
    // words. Only a word equal to the original's at the same place counts, so
    // that bytes no copy writes (padding) are never taken for a reference; and
    // the texts the behaviour lists are passed over, for a short string's
    // buffer is copied whole, with whatever lay beside its letters. (The
    // platform's own components list no fields; what they hold is the
    // engine's to copy.)
    if (!dynamic_cast<Behaviour*>(&component))
        return;
    const auto bytes = component.Storage();
    const auto originalBytes = original.Storage();
    if (originalBytes.size() != bytes.size())
        return;
    for (size_t at = 0; at + sizeof(Address) <= bytes.size(); at += alignof(Address))
    {
        const Address address = AddressOf(bytes.data() + at);
        const bool inText = std::any_of(finder.texts.begin(), finder.texts.end(),
                                        [&](const auto& t)
                                        { return address + sizeof(Address) > t.begin && address < t.end; });
        if (inText)
            continue;
        Address word;
        Address originalWord;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        std::memcpy(&originalWord, originalBytes.data() + at, sizeof originalWord);
        const SceneObject* owner = word == originalWord ? extent.Owner(word) : nullptr;
        if (!owner)
            continue;
        const bool listed = std::any_of(finder.found.begin(), finder.found.end(),
                                        [&](const auto& f) { return f.target == word; });
        if (!listed)
            out.push_back(where + " holds a reference to template object '" + PathOf(*owner) + "' at byte " +
                          std::to_string(at) + " that VisitFields does not list");
    }
}

// Walks a copy beside its original: a copy has the same children and
// components in the same order.
void CheckCopy(const SceneObject& copy, const SceneObject& original, const TemplateExtent& extent,
               std::vector<std::string>& out)
{
    const auto& components = copy.Components();
    const auto& originals = original.Components();
    for (std::size_t i = 0; i < components.size() && i < originals.size(); ++i)
        CheckComponent(copy, *components[i], *originals[i], extent, out);
    const auto& children = copy.Children();
    const auto& originalChildren = original.Children();
    for (std::size_t i = 0; i < children.size() && i < originalChildren.size(); ++i)
        CheckCopy(*children[i], *originalChildren[i], extent, out);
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
        CheckCopy(scene.Copy(*top, top->localPosition), *top, extent, out);
    }
    return out;
}

} // namespace moonbrew
