#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/AudioLibrary.h"
#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace moonbrew
{

class Button;
class Image;
class ItemManager2;
class Label;
struct GrimoireMemory;

// The lab's book: a page for each item, berries 1 to 6 and then the five
// potions. A page of a discovered item shows it with the table recipes the
// player brewed for it; one not yet discovered shows its silhouette and, for
// a potion, the hints revealed so far. Pages turn by swipe, arrow keys and
// buttons; the book opens and closes like the lab's other panels.
class Grimoire : public Cloneable<Grimoire, Behaviour>
{
public:
    const char* TypeName() const override { return "Grimoire"; }
    void VisitFields(FieldVisitor& v) override;

    // The item of each page, in page order.
    static constexpr std::array<int, 11> kPageItems = {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14};

    ItemManager2* itemMan = nullptr;  // the catalogue whose templates picture the items
    SceneObject* bookBox = nullptr;   // the dim and the book, shown while open
    SceneObject* bookPanel = nullptr; // the book itself: "open" and "close" motions
    SceneObject* page = nullptr;      // the page's content: "turnNext" and "turnPrevious" motions
    Image* picture = nullptr;
    SceneObject* pictureGlow = nullptr;  // behind a discovered item
    SceneObject* questionMark = nullptr; // over an undiscovered one
    Label* itemName = nullptr;
    Label* benefit = nullptr;
    Label* duration = nullptr;
    Label* listHeading = nullptr;
    Label* listNote = nullptr; // under the first row: what the list holds, or when the next hint comes
    Label* moreNote = nullptr; // under the last row: how many recipes did not fit
    // Rows of six ingredient slots; a slot's first child is the ingredient's
    // picture, its second the mark of a slot not yet revealed.
    std::vector<SceneObject*> recipeRows;
    Label* pageNumber = nullptr;
    Button* previousButton = nullptr;
    Button* nextButton = nullptr;
    // The lab's button that opens the book: it calls for attention ("attention"
    // motion) while the book holds a recipe or a hint not yet seen, else "still".
    SceneObject* bookButton = nullptr;
    AudioClip pageTurnSound;
    Color silhouette{0.08f, 0.06f, 0.2f, 0.92f};

    int currentPage = 0;
    bool isOpen = false;

    void OnStart() override;
    void OnFrame() override;

    void Open();
    void Close();
    void NextPage();
    void PreviousPage();
    // A swipe across the page: from where the pointer went down to where it
    // came up. A long enough sideways one turns the page.
    void BeginSwipe(Vec2 at);
    void EndSwipe(Vec2 at);

private:
    void TurnTo(int pageIndex, const char* motion);
    void ShowPage();
    // The item's picture: itself over a glow, or its silhouette under a question mark.
    void ShowPicture(int itemId, bool discovered);
    void ShowDiscovered(int itemId, const GrimoireMemory& memory);
    void ShowUndiscovered(int itemId, const GrimoireMemory& memory);
    // The hints towards a potion's recipe, while it has not been brewed.
    void ShowHints(int itemId, const GrimoireMemory& memory);
    bool IsDiscovered(int itemId, const GrimoireMemory& memory) const;
    // Fills row `row` with the ingredients of `recipeCode`, the first
    // `revealed` of them shown and the rest left as empty slots.
    void FillRow(size_t row, std::string_view recipeCode, int revealed);
    void PlayPageTurn();
    Routine CloseAfterMotion();

    // What the book held when it was last opened (or the lab started).
    void MarkSeen();
    bool HasNews() const;

    std::string seenRecipes;
    std::string seenHints;
    Vec2 swipeStart;
    bool closing = false;
};

} // namespace moonbrew
