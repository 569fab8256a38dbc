#include "content/LabGrimoire.h"

#include <string>

#include "content/Kit.h"
#include "lab/Grimoire.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/PointerRelay.h"

namespace moonbrew
{

namespace
{

constexpr Color kSpine{1.0f, 0.839f, 0.42f, 0.35f};
constexpr Color kFaint{0.75f, 0.7f, 1.0f, 0.45f};

constexpr int kRows = 5;
constexpr int kSlots = 6;
constexpr float kSlotSize = 60.0f;
constexpr float kSlotStep = 68.0f;
constexpr float kRowStep = 64.0f;

// The right page's column: the heading, the rows and the note below them.
constexpr float kListX = 262.0f;
// The left page's column: the item itself.
constexpr float kItemX = -258.0f;

// Standing as it is, for an object whose other motions play on demand.
AnimationState Still()
{
    AnimationState still;
    still.name = "still";
    still.keys = {{0.0f, {}, 1.0f, 1.0f}};
    return still;
}

// A page slides in from the side it is turned from, as it fades in.
AnimationState PageMotion(std::string name, float fromX)
{
    AnimationState motion;
    motion.name = std::move(name);
    motion.loop = false;
    motion.keys = {{0.0f, {fromX, 0.0f}, 1.0f, 0.15f}, {0.18f, {}, 1.0f, 1.0f}};
    return motion;
}

void AddPageMotions(SceneObject& page)
{
    Animator& animator = page.Add<Animator>();
    animator.states = {Still(), PageMotion("turnNext", 70.0f), PageMotion("turnPrevious", -70.0f)};
}

// The panel's own motion backwards, for closing.
void AddCloseMotion(SceneObject& panel)
{
    AnimationState close;
    close.name = "close";
    close.loop = false;
    close.keys = {{0.0f, {}, 1.0f, 1.0f}, {0.14f, {}, 0.86f, 0.0f}};
    panel.Get<Animator>()->states.push_back(close);
}

// A row of six ingredient slots; each slot holds the ingredient's picture and
// the mark shown while it is not revealed.
SceneObject& AddRecipeRow(Scene& scene, SceneObject& page, int row)
{
    SceneObject& slots = scene.Create("RecipeRow" + std::to_string(row + 1), &page);
    slots.localPosition = {kListX, -118.0f + kRowStep * static_cast<float>(row), 0.0f};
    for (int n = 0; n < kSlots; ++n)
    {
        const float x = kSlotStep * (static_cast<float>(n) - (kSlots - 1) / 2.0f);
        SceneObject& slot = kit::AddImage(scene, slots, "Slot" + std::to_string(n + 1), "recipe_slot", {x, 0},
                                          {kSlotSize, kSlotSize});
        kit::AddImage(scene, slot, "Ingredient", "", {0, -2}, {46, 46});
        kit::AddLabel(scene, slot, "Unknown", "?", {0, -3}, {50, 50}, 34, kFaint);
    }
    slots.SetActive(false);
    return slots;
}

SceneObject& AddPage(Scene& scene, SceneObject& panel, Grimoire& book)
{
    SceneObject& page = scene.Create("GrimoirePage", &panel);
    AddPageMotions(page);

    // The left page: the item.
    SceneObject& glow = kit::AddImage(scene, page, "GrimoireGlow", "product_glow", {kItemX, -92}, {270, 270});
    SceneObject& picture = kit::AddImage(scene, page, "GrimoirePicture", "", {kItemX, -92}, {150, 150});
    SceneObject& mark =
        kit::AddLabel(scene, page, "GrimoireQuestion", "?", {kItemX + 4, -98}, {160, 160}, 130, kit::kGold);
    SceneObject& name =
        kit::AddLabel(scene, page, "GrimoireItemName", "", {kItemX, 78}, {420, 56}, 42, kit::kGold);
    SceneObject& benefit =
        kit::AddLabel(scene, page, "GrimoireBenefit", "", {kItemX, 146}, {400, 80}, 26, kit::kMoonlight);
    SceneObject& duration =
        kit::AddLabel(scene, page, "GrimoireDuration", "", {kItemX, 212}, {400, 40}, 28, kit::kAmber);

    // The spine between the pages.
    kit::AddImage(scene, page, "GrimoireSpine", "", {0, 0}, {3, 420}).Get<Image>()->color = kSpine;

    // The right page: the recipes brewed, or the hints.
    SceneObject& heading =
        kit::AddLabel(scene, page, "GrimoireListHeading", "", {kListX, -186}, {420, 48}, 34, kit::kGold);
    for (int row = 0; row < kRows; ++row)
        book.recipeRows.push_back(&AddRecipeRow(scene, page, row));
    SceneObject& note =
        kit::AddLabel(scene, page, "GrimoireListNote", "", {kListX, -34}, {420, 90}, 25, kit::kMoonlight);
    SceneObject& more =
        kit::AddLabel(scene, page, "GrimoireMoreNote", "", {kListX, 196}, {420, 36}, 24, kit::kMoonlight);

    book.page = &page;
    book.picture = picture.Get<Image>();
    book.pictureGlow = &glow;
    book.questionMark = &mark;
    book.itemName = name.Get<Label>();
    book.benefit = benefit.Get<Label>();
    book.duration = duration.Get<Label>();
    book.listHeading = heading.Get<Label>();
    book.listNote = note.Get<Label>();
    book.moreNote = more.Get<Label>();
    return page;
}

} // namespace

void AddNewsPulse(SceneObject& button)
{
    kit::AddAttentionPulse(button);
    Animator& animator = *button.Get<Animator>();
    animator.states.insert(animator.states.begin(), Still());
}

Grimoire& AddGrimoire(Scene& scene, ItemManager2& catalogue)
{
    SceneObject& canvas = kit::AddCanvas(scene, "GrimoireCanvas", 25);
    SceneObject& holder = scene.Create("Grimoire", &canvas);
    Grimoire& book = holder.Add<Grimoire>();
    book.itemMan = &catalogue;
    holder.Add<AudioSource>();
    book.pageTurnSound = kit::Clip(scene, "page_turn");

    SceneObject& box = kit::AddShade(scene, holder, "GrimoireBox", kit::kDim);
    SceneObject& panel = kit::AddImage(scene, box, "GrimoirePanel", "panel_large", {0, 0}, {1040, 620});
    panel.Get<Image>()->raycastTarget = true;
    kit::AddOpenAnimation(panel);
    AddCloseMotion(panel);
    // A swipe anywhere on the book turns its page.
    PointerRelay& swipe = panel.Add<PointerRelay>();
    swipe.onPress.push_back([&book](SceneObject&, const PointerEvent& e)
                            { book.BeginSwipe(e.screenPosition); });
    swipe.onRelease.push_back([&book](SceneObject&, const PointerEvent& e)
                              { book.EndSwipe(e.screenPosition); });

    kit::AddImage(scene, panel, "GrimoireIcon", "icon_book", {-130, -256}, {70, 70});
    kit::AddLabel(scene, panel, "GrimoireTitle", "Grimoire", {20, -256}, {260, 56}, 42, kit::kGold);
    AddPage(scene, panel, book);
    SceneObject& pageNumber =
        kit::AddLabel(scene, panel, "GrimoirePageNumber", "", {0, 250}, {200, 36}, 24, kit::kMoonlight);

    SceneObject& previous = kit::AddRoundButton(scene, panel, "PreviousPageButton", "icon_back", {-520, 10},
                                                96, [&book] { book.PreviousPage(); });
    SceneObject& next = kit::AddRoundButton(scene, panel, "NextPageButton", "icon_next", {520, 10}, 96,
                                            [&book] { book.NextPage(); });
    SceneObject& close = kit::AddRoundButton(scene, panel, "CloseGrimoireButton", "icon_close", {462, -250},
                                             88, [&book] { book.Close(); });
    // The back key closes the open book; closed, its button is out of reach.
    scene.backControls.push_back(&close);

    book.bookBox = &box;
    book.bookPanel = &panel;
    book.pageNumber = pageNumber.Get<Label>();
    book.previousButton = previous.Get<Button>();
    book.nextButton = next.Get<Button>();
    box.SetActive(false);
    return book;
}

} // namespace moonbrew
