/*
 * Installs the factory that makes the tracker for dragging out a two-point constraint. The factory
 * finds the tracking view through the world lookup stored at registration. It picks the gear
 * tracker, the linear tracker or the rotational tracker by the constraint's class and kind.
 */
#include "RegisterConstraintTrackers.h"

#include "TConstraintTracker.h"
#include "TGear.h"
#include "TGearTracker.h"
#include "TLinearCnstr.h"
#include "TModelRoot.h"
#include "TPin.h"

namespace {

TrackerViewOfWorld gConstraintViewOfWorld = nullptr;
// The cursors of the rigid joint's tool and of the pin's.
constexpr int16_t kRigidJointCommand = 2523, kRigidJointCursor = 27, kPinCursor = 12;

// Gears are tested before linearity, so a gear always gets the gear tracker whatever IsLinear
// says.
TCommand* MakeConstraintTracker(TTwoPointCnstr* constraint, int16_t command, int32_t trackMode, int32_t, int32_t) {
  // With no lookup registered the tracker is made with a null view.
  TTrackerView* view = gConstraintViewOfWorld ? gConstraintViewOfWorld(constraint->GetOwner()) : nullptr;
  if (constraint->IsMemberClass(TGear::kClassId)) {
    auto* tracker = new TGearTracker;
    tracker->IGearTracker(command, view, trackMode, static_cast<TGear*>(constraint));
    return tracker;
  }
  if (constraint->IsLinear()) {
    auto* tracker = new TLinearCnstrTracker;
    tracker->ILinearCnstrTracker(command, view, trackMode, static_cast<TLinearCnstr*>(constraint));
    return tracker;
  }
  auto* tracker = new TRotCnstrTracker;
  tracker->IRotCnstrTracker(command, view, trackMode, constraint);
  // Only pins get a pivot cursor: cursor 27 under the rigid joint command 2523, otherwise cursor
  // 12.
  if (constraint->IsMemberClass(TPin::kClassId))
    tracker->SetPivotCursor(command == kRigidJointCommand ? kRigidJointCursor : kPinCursor);
  return tracker;
}

}  // namespace

void RegisterConstraintTrackers(TrackerViewOfWorld viewOfWorld) {
  gConstraintViewOfWorld = viewOfWorld;
  // A null lookup installs a null factory, which unregisters constraint trackers.
  SetConstraintTrackerFactory(viewOfWorld ? MakeConstraintTracker : nullptr);
}
