#pragma once

#include <string>
#include <vector>

#include "platform/AudioLibrary.h"
#include "platform/Behaviour.h"
#include "state/Discovery.h"

namespace moonbrew
{

class Button;
class Image;
class InventoryManager2;
class ItemManager2;
class Label;

// The lab: places dragged items into the cauldron or a holder, brews six
// ingredients into a product, shows it to be taken or thrown away, opens the
// holders' panel and its hint, and leads back to the menu. The cauldron's
// ingredients and the product in the box are kept in the store as they
// change, so a game ended at any moment loses neither.
class GameControllerCraftingScene2 : public Cloneable<GameControllerCraftingScene2, Behaviour>
{
public:
    const char* TypeName() const override { return "GameControllerCraftingScene2"; }
    void VisitFields(FieldVisitor& v) override;

    bool isItemDragging = false;
    SceneObject* currentParentCell = nullptr; // the slot the held item came from
    SceneObject* newParentCell = nullptr;     // the drop target under the pointer
    SceneObject* cauldron = nullptr;
    SceneObject* trashBin = nullptr;
    SceneObject* soundManager = nullptr;
    PotionFlags potionsMade{}; // this visit's flags: potion 10 + k produced
    SceneObject* loadingScreen = nullptr;
    SceneObject* productShowingBox = nullptr;
    SceneObject* informationBG = nullptr;
    SceneObject* informationOverlay = nullptr;
    SceneObject* multiplier = nullptr;
    SceneObject* potionPickingBox = nullptr;
    Image* productImage = nullptr;
    Label* productName = nullptr;
    Label* description = nullptr;
    Label* benefit = nullptr;
    Label* timerText = nullptr;
    AudioClip boilingSound;
    AudioClip dropInCauldron;
    Image* fillMeter = nullptr;
    Label* meterCaption = nullptr; // under the meter: what the player can do next
    Button* boilButton = nullptr;
    Image* dummyBgImage = nullptr;
    InventoryManager2* im = nullptr;
    ItemManager2* itemMan = nullptr;
    bool canDropHere = false;
    bool showBoilButton = false;
    int numberOfIngredients = 0;
    int ingredientsNeeded = 6;
    std::vector<std::string> ingredients; // ingredient codes in drop order
    int productFoundID = 0;

    void OnStart() override;
    void OnFrame() override;
    // Going to the background: an item in hand goes back to its cell.
    void OnFocusLost() override;

    // Dragging.
    void PlaceObject(SceneObject& temp);
    void SaveToSavedInventory(const std::vector<int>& tempInventory);

    // Brewing.
    void BoilCauldron();
    void StopFireCauldron();

    // The product box, the holders' panel, the hints and the way out.
    void TakeButtonCall();
    void ThrowButtonCall();
    void PickButtonCall();
    void pickClose();
    void ShowHint();
    void CloseHint();
    void DontShowHints(bool value);
    void GoToMenu();

private:
    void MakeProduct();
    void ShowProduct(int productID);
    void PutBack(SceneObject& temp);
    void CloseProductBox();
    std::string JoinedIngredients() const;
    // The cauldron's ingredients, kept in the store as each lands.
    void KeepIngredients();
    Routine LoadYourAsyncScene();
};

} // namespace moonbrew
