#include "lab/Cauldron2.h"

#include "lab/GameControllerCraftingScene2.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Scene.h"

namespace moonbrew
{

namespace
{

// The camera stands this far in front of the play plane; a pointer point in
// the camera's plane within this much more of the cauldron arms it.
constexpr float kCameraDistance = 10.0f;
constexpr float kReach = 0.15f;

} // namespace

void Cauldron2::VisitFields(FieldVisitor& v)
{
    Visit(v, "gc", gc);
    Visit(v, "droppable", droppable);
    Visit(v, "isBoiling", isBoiling);
}

void Cauldron2::OnStart()
{
    gc->cauldron = &Object();
    droppable = false;
    isBoiling = false;
}

bool Cauldron2::InReach(Vec2 pointer) const
{
    const Camera* camera = MainCamera();
    const auto centre = GetScene().ScreenPointOf(Object());
    if (!camera || !centre)
        return false;
    const Vec3 pointerPoint = camera->ScreenToWorld({pointer.x, pointer.y, 0.0f});
    Vec3 here = camera->ScreenToWorld({centre->x, centre->y, kCameraDistance});
    here.z = 0.0f;
    return Distance(pointerPoint, here) - kCameraDistance < kReach;
}

void Cauldron2::OnFrame()
{
    if (isBoiling)
        return;
    if (InReach(PlayerInput().PointerPosition()))
    {
        droppable = true;
        gc->canDropHere = true;
        SetDroppableLook(true);
    }
    else
    {
        droppable = false;
        SetDroppableLook(false);
    }
}

void Cauldron2::OnPointerEnter(const PointerEvent&)
{
    gc->canDropHere = true;
    gc->newParentCell = &Object();
    SetDroppableLook(true);
}

void Cauldron2::OnPointerLeave(const PointerEvent& event)
{
    // Whether the pointer is still in reach is judged where it is now: after
    // a quick flick out of the cauldron the last frame's test is stale, and
    // a release far away would still land in the brew.
    if (!isBoiling)
        droppable = InReach(event.screenPosition);
    if (droppable)
        return;
    gc->canDropHere = false;
    gc->newParentCell = gc->currentParentCell;
    SetDroppableLook(false);
}

void Cauldron2::Boil()
{
    isBoiling = true;
    gc->BoilCauldron();
}

void Cauldron2::StopFire()
{
    isBoiling = false;
    gc->StopFireCauldron();
}

void Cauldron2::SetDroppableLook(bool on)
{
    if (Animator* animator = Object().Get<Animator>())
        animator->SetBool("isDroppable", on);
}

} // namespace moonbrew
