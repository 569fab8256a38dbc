/*
 * Runs a book with one item to a page, drawn afresh from the saved memory at each opening and
 * turn. Arrow keys and swipes lead to NextPage or PreviousPage, which stop at the ends and pass
 * the new index to TurnTo; ShowPage then picks the known or the unknown layout, and either may go
 * on to ShowHints. The flags isOpen and closing make three states: closed, open, and closing until
 * a routine hides the box. While closed, the saved recipes and hints are compared with the copies
 * taken at the last opening, and a difference animates the book button.
 */
#include "lab/Grimoire.h"

#include <cmath>
#include <string>

#include "lab/GrimoireNotes.h"
#include "lab/ItemData.h"
#include "lab/ItemManager2.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Input.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "state/Discovery.h"
#include "state/GrimoireMemory.h"
#include "state/Items.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

namespace
{

// Taken from the page table, so the last-page check, the page number and the arrows follow when an
// entry is added.
constexpr int kPages = static_cast<int>(Grimoire::kPageItems.size());
// A sideways move of at least this many canvas pixels, more sideways than
// upright, is a swipe.
constexpr float kSwipeDistance = 80.0f;
// Has to cover the panel's close motion, since CloseAfterMotion hides the whole box when this time
// is up.
constexpr float kCloseSeconds = 0.14f;
constexpr int kIngredients = 6; // every recipe has six
constexpr float kPictureSide = 150.0f;
constexpr float kIngredientSide = 46.0f;

// The book's own words.
constexpr std::string_view kRecipesHeading = "Recipes you brewed";
constexpr std::string_view kNoRecipeYet = "None yet. Brew it from a recipe and the recipe is written here.";
constexpr std::string_view kUnknownBerry = "Unknown berry";
constexpr std::string_view kBerryNotFound = "Not found yet.";
constexpr std::string_view kWhereHeading = "Where to find it";
constexpr std::string_view kWhereRare =
    "A rare berry: it gleams in the forest now and then, and a watched video may bring one.";
constexpr std::string_view kWhereCommon =
    "It grows in the forest: catch one in flight, or brew it from other berries.";
constexpr std::string_view kUnknownPotion = "Unknown potion";
constexpr std::string_view kPotionNotBrewed = "Not brewed yet. Six ingredients in the right order make it.";
constexpr std::string_view kHintsHeading = "Hints";
constexpr std::string_view kAllRevealed = "Every ingredient is revealed: drop them in this order.";

// Tolerates an unset label, and copies the text, so a view of a temporary string may be passed.
void SetText(Label* label, std::string_view text)
{
    if (label)
        label->text = std::string(text);
}

std::string DurationText(int seconds)
{
    return seconds >= 1 ? "Lasts " + std::to_string(seconds) + " sec" : "Instant";
}

// A picture in the shape of the template's own, fitted into a square of
// `side` pixels.
Vec2 FittedSize(const Image& source, float side)
{
    // A picture without a usable size gets the full square, which also keeps the divisions below
    // from dividing by zero.
    if (source.size.x <= 0.0f || source.size.y <= 0.0f)
        return {side, side};
    // The longer side fills the square and the other keeps the ratio: a 100 by 200 picture with
    // side 150 becomes 75 by 150.
    if (source.size.y >= source.size.x)
        return {side * source.size.x / source.size.y, side};
    return {side, side * source.size.y / source.size.x};
}

} // namespace

// The closing flag, the swipe's start and the two seen texts are left out; the book sets them
// itself as it runs.
void Grimoire::VisitFields(FieldVisitor& v)
{
    Visit(v, "itemMan", itemMan);
    Visit(v, "bookBox", bookBox);
    Visit(v, "bookPanel", bookPanel);
    Visit(v, "page", page);
    Visit(v, "picture", picture);
    Visit(v, "pictureGlow", pictureGlow);
    Visit(v, "questionMark", questionMark);
    Visit(v, "itemName", itemName);
    Visit(v, "benefit", benefit);
    Visit(v, "duration", duration);
    Visit(v, "listHeading", listHeading);
    Visit(v, "listNote", listNote);
    Visit(v, "moreNote", moreNote);
    Visit(v, "recipeRows", recipeRows);
    Visit(v, "pageNumber", pageNumber);
    Visit(v, "previousButton", previousButton);
    Visit(v, "nextButton", nextButton);
    Visit(v, "bookButton", bookButton);
    Visit(v, "pageTurnSound", pageTurnSound);
    Visit(v, "silhouette", silhouette);
    Visit(v, "currentPage", currentPage);
    Visit(v, "isOpen", isOpen);
}

// What is already saved at the start counts as read, so only later changes make the button call
// for attention.
void Grimoire::OnStart()
{
    MarkSeen();
}

void Grimoire::MarkSeen()
{
    const PreferenceStore& prefs = Prefs();
    seenRecipes = prefs.GetString(keys::kGrimoireRecipes);
    seenHints = prefs.GetString(keys::kGrimoireHints);
}

// Compares the saved texts whole, so a brew that changes neither of them is no news.
bool Grimoire::HasNews() const
{
    const PreferenceStore& prefs = Prefs();
    return prefs.GetString(keys::kGrimoireRecipes) != seenRecipes ||
           prefs.GetString(keys::kGrimoireHints) != seenHints;
}

void Grimoire::OnFrame()
{
    if (!isOpen)
    {
        Animator* call = bookButton ? bookButton->Get<Animator>() : nullptr;
        const char* wanted = HasNews() ? "attention" : "still";
        // Played only when the state differs, so that a running motion is not started again on
        // every frame.
        if (call && call->CurrentState() != wanted)
            call->Play(wanted);
        return;
    }
    if (closing)
        return;
    const Input& input = PlayerInput();
    if (input.KeyPressedThisFrame("left"))
        PreviousPage();
    else if (input.KeyPressedThisFrame("right"))
        NextPage();
}

void Grimoire::Open()
{
    // Opening is allowed during the close motion: it clears closing, and a CloseAfterMotion that
    // wakes to find it false leaves the box up.
    if (isOpen && !closing)
        return;
    closing = false;
    isOpen = true;
    MarkSeen();
    // The button is stilled here because OnFrame leaves it alone for as long as isOpen is true.
    if (Animator* call = bookButton ? bookButton->Get<Animator>() : nullptr)
        call->Play("still");
    // The page is filled before the box becomes active, so the book does not appear with its
    // earlier contents.
    ShowPage();
    bookBox->SetActive(true);
    if (Animator* motion = bookPanel->Get<Animator>())
        motion->Play("open");
    PlayPageTurn();
}

void Grimoire::Close()
{
    if (!isOpen || closing)
        return;
    // isOpen stays true until the motion ends; closing alone makes TurnTo and the arrow keys
    // refuse a turn meanwhile.
    closing = true;
    if (Animator* motion = bookPanel->Get<Animator>())
        motion->Play("close");
    PlayPageTurn();
    StartRoutine(CloseAfterMotion());
}

Routine Grimoire::CloseAfterMotion()
{
    co_await WaitSeconds(kCloseSeconds);
    if (!closing)
        co_return; // opened again meanwhile
    closing = false;
    isOpen = false;
    bookBox->SetActive(false);
}

void Grimoire::NextPage()
{
    if (currentPage + 1 < kPages)
        TurnTo(currentPage + 1, "turnNext");
}

void Grimoire::PreviousPage()
{
    if (currentPage > 0)
        TurnTo(currentPage - 1, "turnPrevious");
}

void Grimoire::BeginSwipe(Vec2 at)
{
    swipeStart = at;
}

void Grimoire::EndSwipe(Vec2 at)
{
    // A move from (300, 200) to (200, 230) gives (-100, 30): long enough and mostly sideways, so
    // it turns to the next page. Ending at (200, 320) gives (-100, 120), more upright than
    // sideways, and is ignored.
    const Vec2 moved = at - swipeStart;
    if (std::abs(moved.x) < kSwipeDistance || std::abs(moved.x) < std::abs(moved.y))
        return;
    // The page follows the finger: a swipe to the left brings the next one.
    if (moved.x < 0.0f)
        NextPage();
    else
        PreviousPage();
}

void Grimoire::TurnTo(int pageIndex, const char* motion)
{
    // The swipe handlers and the page steps do not look at the book's state, so a turn on a closed
    // or closing book is stopped here.
    if (!isOpen || closing)
        return;
    // Set before ShowPage, which takes the item and the page number from it.
    currentPage = pageIndex;
    ShowPage();
    if (Animator* turn = page->Get<Animator>())
        turn->Play(motion);
    PlayPageTurn();
}

void Grimoire::PlayPageTurn()
{
    if (AudioSource* source = Object().Get<AudioSource>())
    {
        source->clip = pageTurnSound;
        source->Play();
    }
}

bool Grimoire::IsDiscovered(int itemId, const GrimoireMemory& memory) const
{
    // A potion is known once brewed, or once held (bought, say): its page then
    // tells what it does, and hints at its recipe until it is brewed.
    if (items::IsPotionKind(itemId))
        return moonbrew::IsDiscovered(Prefs(), itemId) ||
               memory.potions[static_cast<size_t>(itemId - items::kFirstPotion)];
    // Berry ids start at 1 and their flags at 0, so berry 3 reads berries[2]. The range is tested
    // before the index is used, and an id that is neither potion nor berry counts as undiscovered.
    return itemId >= 1 && itemId <= items::kBerryKinds && memory.berries[static_cast<size_t>(itemId - 1)];
}

void Grimoire::ShowPage()
{
    const int itemId = kPageItems[static_cast<size_t>(currentPage)];
    const GrimoireMemory memory = LoadGrimoireMemory(Prefs());
    // Rows and notes are cleared first because the layouts fill only those they need; a berry not
    // yet found uses no row at all.
    for (SceneObject* row : recipeRows)
        row->SetActive(false);
    SetText(listNote, "");
    SetText(moreNote, "");
    if (IsDiscovered(itemId, memory))
        ShowDiscovered(itemId, memory);
    else
        ShowUndiscovered(itemId, memory);
    SetText(pageNumber, std::to_string(currentPage + 1) + " / " + std::to_string(kPages));
    // The book has a first and a last page: no arrow leads past them.
    if (previousButton)
        previousButton->Object().SetActive(currentPage > 0);
    if (nextButton)
        nextButton->Object().SetActive(currentPage + 1 < kPages);
}

void Grimoire::ShowPicture(int itemId, bool discovered)
{
    const SceneObject* item = itemMan->PickItemFromList(itemId);
    if (const Image* source = item ? item->Get<Image>() : nullptr)
    {
        picture->sprite = source->sprite;
        picture->size = FittedSize(*source, kPictureSide);
    }
    // Both cases use the item's own sprite; the colour, the glow and the question mark tell them
    // apart.
    picture->color = discovered ? kWhite : silhouette;
    pictureGlow->SetActive(discovered);
    questionMark->SetActive(!discovered);
}

void Grimoire::ShowDiscovered(int itemId, const GrimoireMemory& memory)
{
    ShowPicture(itemId, true);
    const SceneObject* item = itemMan->PickItemFromList(itemId);
    const ItemData* data = item ? item->Get<ItemData>() : nullptr;
    SetText(itemName, data ? data->itemName : std::string());
    SetText(benefit, data ? data->itemBenefit : std::string());
    SetText(duration, data ? DurationText(data->itemDuration) : std::string());
    // A potion held but never brewed keeps its name and benefit above, with hints in place of the
    // recipe list.
    if (items::IsPotionKind(itemId) && !moonbrew::IsDiscovered(Prefs(), itemId))
        return ShowHints(itemId, memory);

    const std::vector<std::string_view> brewed = grimoire::RecipesFor(memory, itemId);
    SetText(listHeading, kRecipesHeading);
    for (size_t row = 0; row < recipeRows.size() && row < brewed.size(); ++row)
        FillRow(row, brewed[row], kIngredients);
    if (brewed.empty())
        SetText(listNote, kNoRecipeYet);
    else if (brewed.size() > recipeRows.size())
    {
        // With three rows and five recipes, the first three are shown and the note counts 2.
        // RecipesFor has to list the newest first for the word "older" to hold.
        const size_t older = brewed.size() - recipeRows.size();
        SetText(moreNote, "and " + std::to_string(older) + (older == 1 ? " older recipe" : " older recipes"));
    }
}

void Grimoire::ShowUndiscovered(int itemId, const GrimoireMemory& memory)
{
    ShowPicture(itemId, false);
    SetText(duration, "");
    if (!items::IsPotion(itemId))
    {
        SetText(itemName, kUnknownBerry);
        SetText(benefit, kBerryNotFound);
        SetText(listHeading, kWhereHeading);
        SetText(listNote, items::IsRareBerry(itemId) ? kWhereRare : kWhereCommon);
        return;
    }
    SetText(itemName, kUnknownPotion);
    SetText(benefit, kPotionNotBrewed);
    ShowHints(itemId, memory);
}

// Needs a potion id, because the hint count is indexed from kFirstPotion; both callers test for a
// potion first.
void Grimoire::ShowHints(int itemId, const GrimoireMemory& memory)
{
    SetText(listHeading, kHintsHeading);
    const std::string_view recipe = grimoire::HintRecipe(itemId);
    const int revealed = memory.hints[static_cast<size_t>(itemId - items::kFirstPotion)];
    if (!recipeRows.empty())
        FillRow(0, recipe, revealed);
    const auto length = static_cast<int>(grimoire::Ingredients(recipe).size());
    // At five brews per hint, 7 brews leave a remainder of 2, so 3 are to go. At 10 the remainder
    // is 0 and a full 5 are shown, not 0.
    const int toGo = grimoire::kBrewsPerHint - memory.brews % grimoire::kBrewsPerHint;
    if (revealed >= length)
        SetText(listNote, kAllRevealed);
    else
        SetText(listNote, "Every fifth brew reveals one more ingredient. Next in " + std::to_string(toGo) +
                              (toGo == 1 ? " brew." : " brews."));
}

// Shows the first `revealed` ingredients and a mark for the rest: with 2 revealed of six, slots 0
// and 1 show pictures and slots 2 to 5 the mark. A brewed recipe passes kIngredients, so nothing
// in it stays hidden.
void Grimoire::FillRow(size_t row, std::string_view recipeCode, int revealed)
{
    SceneObject& slots = *recipeRows[row];
    slots.SetActive(true);
    const std::vector<int> ingredients = grimoire::Ingredients(recipeCode);
    for (size_t n = 0; n < slots.Children().size(); ++n)
    {
        SceneObject& slot = *slots.Children()[n];
        // Slots past the recipe's end are hidden whole, and the loop goes on before ingredients[n]
        // could be read out of range.
        slot.SetActive(n < ingredients.size());
        if (n >= ingredients.size())
            continue;
        const bool shown = static_cast<int>(n) < revealed;
        // In each slot, child 0 is the ingredient's picture and child 1 the mark for an unknown
        // one; either may be missing.
        SceneObject* ingredient = slot.Child(0);
        SceneObject* unknown = slot.Child(1);
        if (unknown)
            unknown->SetActive(!shown);
        if (!ingredient)
            continue;
        ingredient->SetActive(shown);
        const SceneObject* item = shown ? itemMan->PickItemFromList(ingredients[n]) : nullptr;
        const Image* source = item ? item->Get<Image>() : nullptr;
        if (Image* image = ingredient->Get<Image>(); image && source)
        {
            image->sprite = source->sprite;
            image->size = FittedSize(*source, kIngredientSide);
        }
    }
}

} // namespace moonbrew
