#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace moonbrew
{

class Image;
class Label;
class InventoryManager;

// The first-generation cauldron: takes five ingredients dropped into it,
// boils them for two seconds and shows the product, which the player takes
// into the stock or throws away.
class CauldronScript : public Cloneable<CauldronScript, Behaviour>
{
public:
    static constexpr int kCapacity = 5;
    static constexpr float kBoilSeconds = 2.0f;

    const char* TypeName() const override { return "CauldronScript"; }
    void VisitFields(FieldVisitor& v) override;

    std::vector<int> ingredients; // item ids in drop order, at most five
    InventoryManager* im = nullptr;
    SceneObject* trash = nullptr;        // receives the consumed ingredients
    Image* fillMeter = nullptr;          // ingredients / 5
    Label* meterCaption = nullptr;       // under the meter: what the player can do next
    SceneObject* outputScreen = nullptr; // the product panel
    Image* outputProduct = nullptr;      // shows the product
    SceneObject* boilButton = nullptr;
    bool boiled = false;              // from a boil until the product is taken or thrown
    SceneObject* inventory = nullptr; // the inventory panel, hidden while the product shows
    int productID = 0;

    void OnStart() override;
    void OnFrame() override;

    void Boil();
    void TakeProduct();
    void ThrowProduct();

    // The product of five ingredients in drop order.
    static int ProductOf(const std::vector<int>& ingredients);

private:
    Routine Brew();
    void ShowProduct();
    void CloseProduct();
};

} // namespace moonbrew
