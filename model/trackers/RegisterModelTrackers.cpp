/*
 * Connects each model object type to the functions that build its mouse trackers. Registration
 * stores the world-to-view lookup in one global, and every factory uses it to find the view
 * tracking the object's owner. Each factory allocates a tracker, runs its I-method initializer and
 * returns it as a command. Resize factories also start the tracker from the recorded press.
 * Registering with a null lookup installs null factories throughout, which unregisters them all,
 * including the constraint trackers.
 */
#include "RegisterModelTrackers.h"

#include "RegisterConstraintTrackers.h"
#include "TAnchor.h"
#include "TBasicMass.h"
#include "TBodyCreateTracker.h"
#include "TBodyResizeTracker.h"
#include "TPointTracker.h"
#include "TCurvPoly.h"
#include "TCurvedSlot.h"
#include "TCurvedSlotTrackers.h"
#include "TLine.h"
#include "TPolyTrackers.h"

namespace {

TrackerViewOfWorld gViewOfWorld = nullptr;

// A null lookup yields a null view instead of a call through a null pointer.
TTrackerView* TrackerViewOf(TLink* object) { return gViewOfWorld ? gViewOfWorld(object->GetOwner()) : nullptr; }

TCommand* MakeBodyCreateTracker(TBasicMass* body, int16_t command, int32_t trackMode, int32_t, int32_t) {
  auto* tracker = new TBodyCreateTracker;
  tracker->IBodyCreateTracker(command, TrackerViewOf(body), trackMode, body);
  return tracker;
}

// Only the low two bits of the corner argument are kept, so 6 becomes corner 2.
TCommand* MakeBodyResizeTracker(TBasicMass* body, int16_t, int32_t corner, int32_t where, int32_t when) {
  auto* tracker = new TBasicMassResizeTracker;
  tracker->IBodyResizeTracker(TrackerViewOf(body), body, static_cast<int16_t>(corner & 3));
  // The packed press point and tick start the resize at once, as if the press had just happened.
  tracker->StartFromPress(where, when);
  return tracker;
}

TCommand* MakePointTracker(TPoint* point, int16_t command, int32_t trackMode, int32_t, int32_t) {
  // Anchors get their own tracker; every other point gets the plain point tracker.
  if (point->IsMemberClass(TAnchor::kClassId)) {
    auto* tracker = new TAnchorTracker;
    tracker->IAnchorTracker(command, TrackerViewOf(point), trackMode, static_cast<TAnchor*>(point));
    return tracker;
  }
  auto* tracker = new TPointTracker;
  tracker->IPointTracker(command, TrackerViewOf(point), trackMode, point);
  return tracker;
}

// Polygons and lines: a curved polygon gets the curved variant of each tracker.
template <class Straight, class Curved>
Straight* NewPolygonTracker(TPolygon* polygon) {
  // Returning new Curved as Straight* compiles only when each curved tracker converts to its
  // straight counterpart, so the straight initializer called afterwards applies to both.
  if (polygon->IsMemberClass(TCurvPoly::kClassId)) return new Curved;
  return new Straight;
}

TCommand* MakePolyCreateTracker(TPolygon* polygon, int16_t command, int32_t trackMode, int32_t, int32_t) {
  auto* tracker = NewPolygonTracker<TPolyCreateTracker, TCurvPolySketchTracker>(polygon);
  tracker->IPolyCreateTracker(command, TrackerViewOf(polygon), trackMode, polygon);
  return tracker;
}

TCommand* MakePolyResizeTracker(TPolygon* polygon, int16_t, int32_t corner, int32_t where, int32_t when) {
  auto* tracker = NewPolygonTracker<TPolyResizeTracker, TCurvPolyVertexTracker>(polygon);
  tracker->IPolyResizeTracker(TrackerViewOf(polygon), polygon, static_cast<int16_t>(corner & 3));
  tracker->StartFromPress(where, when);
  return tracker;
}

// Here the two packed arguments are the vertex and the edge index, each truncated to 16 bits.
TCommand* MakePolySketchTracker(TPolygon* polygon, int16_t, int32_t vertex, int32_t edge, int32_t) {
  auto* tracker = NewPolygonTracker<TPolySketchTracker, TCurvPolyEdgeTracker>(polygon);
  tracker->IPolySketchTracker(TrackerViewOf(polygon), polygon, static_cast<int16_t>(vertex), static_cast<int16_t>(edge));
  return tracker;
}

// The first extra argument selects which end of the line is dragged.
TCommand* MakeLineEndTracker(TLine* line, int16_t, int32_t end, int32_t, int32_t) {
  auto* tracker = new TLineEndTracker;
  tracker->ILineEndTracker(TrackerViewOf(line), line, static_cast<int16_t>(end));
  return tracker;
}

TCommand* MakeCurvedSlotTracker(TCurvedSlot* slot, int16_t command, int32_t trackMode, int32_t, int32_t) {
  auto* tracker = new TCurvedSlotTracker;
  tracker->ICurvedSlotTracker(command, TrackerViewOf(slot), trackMode, slot);
  return tracker;
}

TCommand* MakeCurvedSlotVertexTracker(TCurvedSlot* slot, int16_t, int32_t vertex) {
  auto* tracker = new TCurvedSlotVertexTracker;
  tracker->ICurvedSlotVertexTracker(TrackerViewOf(slot), slot, static_cast<int16_t>(vertex));
  return tracker;
}

}  // namespace

void RegisterModelTrackers(TrackerViewOfWorld viewOfWorld) {
  // The lookup is stored before the factories are installed, so a factory called afterwards
  // already sees it.
  gViewOfWorld = viewOfWorld;
  SetBodyTrackerFactories(viewOfWorld ? MakeBodyCreateTracker : nullptr, viewOfWorld ? MakeBodyResizeTracker : nullptr);
  SetPointTrackerFactory(viewOfWorld ? MakePointTracker : nullptr);
  SetPolygonTrackerFactories(viewOfWorld ? MakePolyCreateTracker : nullptr,
                             viewOfWorld ? MakePolyResizeTracker : nullptr,
                             viewOfWorld ? MakePolySketchTracker : nullptr);
  SetLineTrackerFactory(viewOfWorld ? MakeLineEndTracker : nullptr);
  SetCurvedSlotTrackerFactories(viewOfWorld ? MakeCurvedSlotTracker : nullptr,
                                viewOfWorld ? MakeCurvedSlotVertexTracker : nullptr);
  // Constraint trackers keep their own copy of the lookup, so they are registered or unregistered
  // with the same argument.
  RegisterConstraintTrackers(viewOfWorld);
}
