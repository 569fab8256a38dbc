/*
 * Tests the search for references that would still point into a template after it is copied. A
 * small hand-built scene shows which pointers count: those listed in VisitFields follow the copy,
 * those to outside objects may stay, and an unlisted one into the template is reported. The last
 * test then runs the same search over the templates of the scenes that RegisterScenes adds.
 */
#include "TestRuntime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/Sounds.h"
#include "content/Scenes.h"
#include "platform/SceneLoader.h"
#include "platform/TemplateCheck.h"
#include "platform/Ui.h"

namespace moonbrew
{
namespace
{

using test::TestRuntime;

// Turns the findings into one string, so that comparing with "" prints them in full when a test
// fails.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// A behaviour whose author listed some of its references and forgot others.
class Careless : public Cloneable<Careless, Behaviour>
{
public:
    const char* TypeName() const override { return "Careless"; }
    void VisitFields(FieldVisitor& v) override
    {
        Visit(v, "listed", listed);
        Visit(v, "listedLabel", listedLabel);
        Visit(v, "outside", outside);
        Visit(v, "several", several);
    }

    SceneObject* listed = nullptr;
    Label* listedLabel = nullptr;
    SceneObject* outside = nullptr;
    std::vector<SceneObject*> several;
    // Not in VisitFields:
    SceneObject* forgotten = nullptr;
    Label* forgottenLabel = nullptr;
    SceneObject* forgottenOutside = nullptr;
};

class TemplateCheckTest : public ::testing::Test
{
protected:
    // A lantern template: its handle carries a label; a careless behaviour on
    // the lantern points at the handle and at a basket outside.
    Careless& BuildLantern(Scene& s)
    {
        SceneObject& basket = s.Create("Basket");
        SceneObject& lantern = s.CreateTemplate("Lantern");
        SceneObject& handle = s.Create("Handle", &lantern);
        Label& label = handle.Add<Label>("lantern", 20.0f, Vec2{100, 40});
        Careless& c = lantern.Add<Careless>();
        c.listed = &handle;
        c.listedLabel = &label;
        c.outside = &basket;
        // A list mixing a child, an outside object and the template root, so each element has to
        // be treated by itself.
        c.several = {&handle, &basket, &lantern};
        // Unlisted, yet no finding: the basket is not part of the template, so a copy may share
        // it.
        c.forgottenOutside = &basket;
        return c;
    }

    TestRuntime rt;
};

TEST_F(TemplateCheckTest, ListedReferencesFollowTheCopyAndOutsideOnesStay)
{
    Scene scene(rt.runtime->Platform(), 0);
    BuildLantern(scene);

    EXPECT_EQ(Joined(FindReferencesIntoTemplates(scene)), "");
}

TEST_F(TemplateCheckTest, AReferenceLeftOutOfVisitFieldsIsFound)
{
    Scene scene(rt.runtime->Platform(), 0);
    Careless& c = BuildLantern(scene);
    c.forgotten = c.listed;
    c.forgottenLabel = c.listedLabel;

    const std::vector<std::string> found = FindReferencesIntoTemplates(scene);

    // One finding per forgotten field, although both lead to the same handle: the label is
    // reported under the object that carries it. The listed fields with the same targets add none.
    ASSERT_EQ(found.size(), 2u) << Joined(found);
    for (const std::string& line : found)
    {
        EXPECT_NE(line.find("Lantern: Careless holds a reference to template object 'Lantern/Handle'"),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find("that VisitFields does not list"), std::string::npos) << line;
    }
}

TEST_F(TemplateCheckTest, EveryTemplateOfEveryGameSceneCopiesIntoItselfAlone)
{
    RegisterSounds(rt.audio);
    SceneLoader& loader = rt.runtime->Loader();
    RegisterScenes(loader);
    int templates = 0;
    for (const int index : loader.BuildIndices())
    {
        SCOPED_TRACE("scene " + std::to_string(index));
        const std::unique_ptr<Scene> scene = loader.Build(index);
        ASSERT_TRUE(scene);
        // Counted because the check on findings would also pass if no scene had a template.
        templates += static_cast<int>(scene->Templates().size());
        EXPECT_EQ(Joined(FindReferencesIntoTemplates(*scene)), "");
    }
    // The journey's explosion and rare-berry sparkle, at least.
    EXPECT_GE(templates, 2);
}

} // namespace
} // namespace moonbrew
