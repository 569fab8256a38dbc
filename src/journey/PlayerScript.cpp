/*
 * Turns taps into lifts and the witch's trigger contacts into events for the journey controller. A
 * tap is noted per frame in `flyWitch` and spent in the next physics step; while the sky limit
 * holds her, `limitReached` keeps new taps out. UsePotion is a separate path, run from a holder
 * button: it reads the stored potion, starts its effect object and empties the holder.
 */
#include "journey/PlayerScript.h"
#include "state/Tags.h"

#include "journey/BerryScript.h"
#include "journey/ButtonFill.h"
#include "journey/GameController.h"
#include "journey/effect1.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "state/Items.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

namespace
{

constexpr float kTapImpulse = 12.0f;
constexpr float kSkyLimitKick = 3.0f;
constexpr const char* kHolderButtons[3] = {"Holder1Button", "Holder2Button", "Holder3Button"};

} // namespace

void PlayerScript::VisitFields(FieldVisitor& v)
{
    Visit(v, "gc", gc);
    Visit(v, "limitReached", limitReached);
    Visit(v, "effect1", effect1);
    Visit(v, "effect2", effect2);
    Visit(v, "effect3", effect3);
    Visit(v, "effect4", effect4);
    Visit(v, "effect5", effect5);
    Visit(v, "flyWitch", flyWitch);
}

Body& PlayerScript::Rigidbody() const
{
    return *Object().Get<Body>();
}

void PlayerScript::OnStart()
{
    limitReached = false;
    skyLimitParts = 0;
    // Without gravity she does not sink while the run waits for its first tap.
    Rigidbody().SetGravityScale(0.0f);
}

void PlayerScript::OnFrame()
{
    if (gc->gamePaused || limitReached)
        return;
    if (TappedThisFrame(*this))
        flyWitch = true;
}

bool PlayerScript::TappedThisFrame(const Behaviour& reader)
{
    return reader.PlayerInput().PrimaryPressedThisFrame() &&
           reader.GetScene().Pointer().PressedBesideControls();
}

void PlayerScript::OnPhysicsStep()
{
    if (!flyWitch)
        return;
    Body& body = Rigidbody();
    // A tap cancels any fall: the lift always starts from rest.
    body.SetVelocity({0.0f, 0.0f});
    body.AddImpulse({0.0f, kTapImpulse});
    body.SetLinearDrag(0.0f);
    // Clearing the flag makes one lift of one tap; two taps noted before the same step also give a
    // single lift.
    flyWitch = false;
}

void PlayerScript::OnTriggerBegin(Collider& other)
{
    SceneObject& touched = other.Object();
    if (touched.tag == tags::kSkyLimit)
    {
        // With two parts, the first entry takes the count from 0 to 1 and kicks; the second takes
        // it to 2 and stops here.
        if (skyLimitParts++ > 0)
            return;
        Body& body = Rigidbody();
        body.SetGravityScale(2.0f);
        limitReached = true;
        body.AddImpulse({0.0f, -kSkyLimitKick});
        return;
    }
    if (touched.tag == tags::kDanger)
    {
        gc->PlayerDead();
        return;
    }
    if (touched.tag != tags::kBerry)
        return;
    Image* berryImage = touched.Child(0)->Get<Image>();
    // An emptied slot shows `nullBerry`, so a second collider part touching the same slot does not
    // collect the berry twice.
    if (berryImage->sprite == gc->nullBerry)
        return;
    gc->CollectBerry(touched.Get<BerryScript>()->berryID, &touched);
    SceneObject& picture = berryImage->Object();
    if (picture.ChildCount() > 0)
        GetScene().Destroy(*picture.Child(0));
    berryImage->sprite = gc->nullBerry;
}

void PlayerScript::OnTriggerEnd(Collider& other)
{
    // The hold ends when the last part leaves: a count of 2 drops to 1 and returns, then 1 drops
    // to 0 and goes on.
    if (other.Object().tag != tags::kSkyLimit || skyLimitParts == 0 || --skyLimitParts > 0)
        return;
    Rigidbody().SetGravityScale(1.0f);
    limitReached = false;
}

// The first potion id maps to index 0 and `effect1`, the id four above it to `effect5`. An id
// outside those five would index past the array, so callers check IsPotionKind first.
SceneObject* PlayerScript::EffectFor(int potionId) const
{
    const std::array<SceneObject*, 5> effects = {effect1, effect2, effect3, effect4, effect5};
    return effects[static_cast<size_t>(potionId - items::kFirstPotion)];
}

void PlayerScript::UsePotion(Button* button)
{
    gc->DisablePotionUsage();
    PreferenceStore& prefs = Prefs();
    const int drinks = SaturatingAdd(prefs.GetInt(keys::kTotalDrinks, 0), 1);
    prefs.SetInt(keys::kTotalDrinks, drinks);

    int holder = -1;
    for (int n = 0; n < 3; ++n)
        if (button->Object().name == kHolderButtons[n])
            holder = n;
    // When no name matched, this is a huge number, so it may be used as an index only behind a
    // `holder >= 0` test.
    const auto n = static_cast<size_t>(holder);
    const int v = holder >= 0 ? prefs.GetInt(keys::kHolder[n]) : 0;
    if (holder >= 0 && v > 0)
    {
        ButtonFill* fill = button->Object().Get<ButtonFill>();
        fill->duration = static_cast<float>(prefs.GetInt(keys::kHolderDuration[n]));
        if (items::IsPotionKind(v))
        {
            SceneObject* effect = EffectFor(v);
            // The duration must be in place before SetActive, because activation starts the
            // routine that waits for it.
            effect->Get<moonbrew::effect1>()->duration = fill->duration;
            effect->SetActive(true);
        }
        fill->consume = true;
        prefs.SetInt(keys::kHolder[n], 0);
        gc->HolderActive(n) = false;
    }
    // The pressed holder is spent for the rest of the scene, whatever it held.
    button->SetEnabled(false);
}

} // namespace moonbrew
