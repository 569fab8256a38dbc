/*
 * Turns scene objects and stored preferences into JSON trees. DumpScene starts from the scene's
 * roots or from one chosen object, and DumpObject recurses through the children, so the output
 * nests as the hierarchy does. Components of the known UI and physics types get fixed keys, while
 * a Behaviour visits its own fields and a visitor records them by name. References to other
 * objects are written as names, not followed, so objects that point at each other cannot make a
 * dump endless. Keys keep the order they were inserted in, because the JSON type is the ordered
 * one.
 */
#include "platform/SceneDump.h"

#include "platform/Behaviour.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace moonbrew
{

namespace
{

using Json = nlohmann::ordered_json;

Json ToJson(Vec3 v)
{
    return Json::array({v.x, v.y, v.z});
}

Json ToJson(const Color& c)
{
    return Json::array({c.r, c.g, c.b, c.a});
}

// A null pointer becomes JSON null, which keeps an unset reference apart from an object whose name
// is empty.
Json NameOf(const SceneObject* o)
{
    return o ? Json(o->name) : Json(nullptr);
}

// The overloads take mutable references because the visitor interface does, but they only read. A
// field visited twice under one name keeps the later value.
class DumpVisitor : public FieldVisitor
{
public:
    Json fields = Json::object();

    void Field(const char* n, bool& v) override { fields[n] = v; }
    void Field(const char* n, int& v) override { fields[n] = v; }
    void Field(const char* n, float& v) override { fields[n] = v; }
    void Field(const char* n, std::string& v) override { fields[n] = v; }
    void Field(const char* n, Color& v) override { fields[n] = ToJson(v); }
    void Field(const char* n, Vec3& v) override { fields[n] = ToJson(v); }
    void Field(const char* n, Sprite& v) override { fields[n] = v.name; }
    void Field(const char* n, AudioClip& v) override { fields[n] = v.name; }
    void Field(const char* n, SceneObject*& v) override { fields[n] = NameOf(v); }
    void Field(const char* n, Component*& v) override
    {
        // A component is recorded as the name of the object it sits on, so two components of the
        // same object look alike in the dump.
        fields[n] = v ? NameOf(&v->Object()) : Json(nullptr);
    }
    void Field(const char* n, std::vector<int>& v) override { fields[n] = v; }
    void Field(const char* n, std::vector<std::string>& v) override { fields[n] = v; }
    void Field(const char* n, std::vector<Sprite>& v) override
    {
        // Starting from an explicit array makes an empty vector come out as [] and not as null.
        // The object and component lists below do the same.
        Json a = Json::array();
        for (const Sprite& s : v)
            a.push_back(s.name);
        fields[n] = a;
    }
    void Field(const char* n, std::vector<SceneObject*>& v) override
    {
        Json a = Json::array();
        for (SceneObject* o : v)
            a.push_back(NameOf(o));
        fields[n] = a;
    }
    void Field(const char* n, std::vector<Component*>& v) override
    {
        Json a = Json::array();
        for (Component* c : v)
            a.push_back(c ? NameOf(&c->Object()) : Json(nullptr));
        fields[n] = a;
    }
};

} // namespace

Json DumpFields(Component& component)
{
    DumpVisitor visitor;
    // Visiting hands out mutable references to the fields, which is why the component cannot be
    // const here.
    component.VisitFields(visitor);
    return visitor.fields;
}

Json DumpObject(const SceneObject& o)
{
    Json j;
    j["name"] = o.name;
    j["tag"] = o.tag;
    // This is the object's own flag. An object can show true here and still be inactive in the
    // tree because a parent is off.
    j["active"] = o.ActiveFlag();
    j["position"] = ToJson(o.localPosition);
    j["scale"] = ToJson(o.localScale);
    // Behaviours are gathered under their type names, so a second one of the same type replaces
    // the fields of the first.
    Json behaviours = Json::object();
    for (const auto& c : o.Components())
    {
        // The first cast that matches decides, so a component that fits several of these types is
        // written under the earliest. The keys are fixed: of two images on one object, the later
        // one is kept.
        if (const auto* image = dynamic_cast<const Image*>(c.get()))
            j["image"] = {{"sprite", image->sprite.name},
                          {"color", ToJson(image->color)},
                          {"fill", image->FillAmount()}};
        else if (const auto* label = dynamic_cast<const Label*>(c.get()))
            j["label"] = {{"text", label->text}, {"color", ToJson(label->color)}};
        else if (const auto* button = dynamic_cast<const Button*>(c.get()))
            j["button"] = {{"interactable", button->interactable}, {"enabled", button->Enabled()}};
        else if (const auto* toggle = dynamic_cast<const Toggle*>(c.get()))
            j["toggle"] = {{"on", toggle->IsOn()}};
        else if (const auto* body = dynamic_cast<const Body*>(c.get()))
        {
            const Vec2 v = body->Velocity();
            j["body"] = {{"velocity", Json::array({v.x, v.y})}, {"gravityScale", body->GravityScale()}};
        }
        else if (dynamic_cast<const Behaviour*>(c.get()))
            behaviours[c->TypeName()] = DumpFields(*c);
    }
    // The key is left out when there are no behaviours, whereas "children" is written even when
    // empty, so a reader can loop over it without checking.
    if (!behaviours.empty())
        j["behaviours"] = behaviours;
    Json children = Json::array();
    for (const SceneObject* child : o.Children())
        children.push_back(DumpObject(*child));
    j["children"] = children;
    return j;
}

Json DumpScene(const Scene& scene, long long frame, double time, const SceneObject* only)
{
    Json j;
    j["scene"] = scene.BuildIndex();
    j["frame"] = frame;
    j["time"] = time;
    Json objects = Json::array();
    // A single chosen object is still wrapped in the array, so readers find the same shape in both
    // cases.
    if (only)
        objects.push_back(DumpObject(*only));
    else
        for (const SceneObject* root : scene.Roots())
            objects.push_back(DumpObject(*root));
    j["objects"] = objects;
    return j;
}

Json DumpPrefs(const PreferenceStore& prefs)
{
    // JSON holds only UTF-8: a key or string that is not is dumped with its
    // stray bytes escaped.
    const auto text = [](const std::string& bytes)
    {
        // nlohmann's dump() throws by default on a string that is not valid UTF-8, so one bad
        // entry would otherwise lose the whole output.
        return IsValidUtf8(bytes) ? bytes : Printable(bytes);
    };
    // An empty store gives {} because the value starts as an object.
    Json j = Json::object();
    for (const PrefEntry& entry : prefs.Entries())
    {
        const PrefEntry e{text(entry.key), entry.type, entry.value};
        // The type tag must agree with the alternative the value holds, as std::get throws on a
        // mismatch.
        switch (e.type)
        {
        case PrefType::Int:
            j[e.key] = {{"type", "int"}, {"value", std::get<std::int32_t>(e.value)}};
            break;
        case PrefType::Float:
            j[e.key] = {{"type", "float"}, {"value", std::get<float>(e.value)}};
            break;
        case PrefType::String:
            j[e.key] = {{"type", "string"}, {"value", text(std::get<std::string>(e.value))}};
            break;
        }
    }
    return j;
}

} // namespace moonbrew
