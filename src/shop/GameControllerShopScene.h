#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Assets.h"
#include "platform/Behaviour.h"

namespace moonbrew
{

class Image;
class Label;
class PreferenceStore;
class Random;

// The shop's controller: plays the shop's music, takes the player back to the
// menu, and delivers a bought pack into the saved inventory with a greeting
// that tells what arrived. It knows nothing of the store.
class GameControllerShopScene : public Cloneable<GameControllerShopScene, Behaviour>
{
public:
    const char* TypeName() const override { return "GameControllerShopScene"; }
    void VisitFields(FieldVisitor& v) override;

    SceneObject* loadingScreen = nullptr;
    SceneObject* greetingScreen = nullptr; // its button is bound to CloseGreetings
    SceneObject* soundManager = nullptr;
    // The greeting's telling of what arrived: its text, the line under it
    // (which agrees with the number of items), and the picture of the last
    // pack, one picture a pack in pack order; a single potion shows its own
    // bottle, one picture a potion kind in potion order.
    Label* greetingText = nullptr;
    Label* greetingNote = nullptr;
    Image* greetingPicture = nullptr;
    std::vector<Sprite> packPictures;
    std::vector<Sprite> potionPictures;

    static constexpr int kPacks = 6;

    void OnStart() override;

    void CloseButton();
    // Delivers pack `id` (1 to 6) and shows the greeting.
    void sellProduct(int id);
    // The same for a store purchase: the purchase's transaction id is stored
    // as delivered in the same write as the new inventory. False when that
    // write did not reach the disk.
    bool sellProduct(int id, std::string_view transactionId);
    void ShowGreetings();
    void CloseGreetings();

    // The item codes of one pack, drawn at random from the draw tables.
    static std::string PackCodes(int pack, Random& random);
    // Appends `codes` to the saved inventory and, for a store purchase, marks
    // its transaction delivered: one write, so both happen or neither does.
    // False when the write did not reach the disk.
    static bool StoreDelivery(PreferenceStore& prefs, std::string_view codes, std::string_view transactionId);
    // A delivery with no shop scene open: into the saved state alone.
    static bool DeliverWithoutScene(PreferenceStore& prefs, Random& random, int pack,
                                    std::string_view transactionId);

private:
    Routine LoadYourAsyncScene2();
    void TellWhatArrived(int pack, std::string_view codes);

    std::map<int, int> arrived; // item id -> count since the greeting opened
};

} // namespace moonbrew
