// The mouse trackers of polygons and curved polygons: drawing a new polygon
// by clicking its vertices, scaling it by a corner handle of its extent, and
// the sketch tool, which drags a vertex or inserts one where an edge is
// clicked. The curved variants are the same trackers under their own ids.
// A line's end tracker drags one end of a line.
#pragma once

#include <cstdint>

#include "TBodyResizeTracker.h"
#include "TObjectTracker.h"
#include "TResizeTracker.h"

class TJoinedPoseKeeper;
class TLine;
class TPolygon;

class TPolyCreateTracker : public TObjectTracker {
  ZN_CLASS_ID(TObjectTracker, 536)

public:
  void IPolyCreateTracker(int16_t command, TTrackerView* view, int32_t trackMode, TPolygon* polygon);
  // Appends the world point as a vertex unless it repeats the vertex before the moving one.
  bool AcceptPoint(const Vector2D& world);
  void TrackPhase(int16_t phase, bool moved) override;

private:
  TPolygon* fPolygon = nullptr;
};

class TPolyResizeTracker : public TBodyResizeTracker {
  ZN_CLASS_ID(TBodyResizeTracker, 537)

public:
  // (view, polygon, grabbed corner 0 (left, top), 1 (right, top), 2 (left, bottom), 3 (right, bottom)).
  void IPolyResizeTracker(TTrackerView* view, TPolygon* polygon, int16_t corner);
  void StartResize() override;
  void ResizeStep() override;
  void BeforeSnapshot() override;

private:
  TPolygon* fPolygon = nullptr;
  Vector2D fDragged{0, 0};
};

class TPolySketchTracker : public TResizeTracker {
  ZN_CLASS_ID(TResizeTracker, 538)

public:
  ~TPolySketchTracker() override;
  // (view, polygon, clicked vertex or 0, clicked edge); fails silently when
  // the polygon has no editable vertices.
  void IPolySketchTracker(TTrackerView* view, TPolygon* polygon, int16_t vertex, int16_t edge);
  void HoldAttachedPoints();
  void ReleaseAttachedPoints();
  int16_t GetDraggedVertex() const { return fVertex; }

  TCommand* AdjustTrackedPoints(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved,
                                Vector2D& anchorPoint, Vector2D& previousPoint, Vector2D& currentPoint,
                                int16_t viewScrolled) override;
  void BeforeSnapshot() override;
  void UndoIt() override;
  void RedoIt() override;

private:
  void SetAttachedPointsHeld(bool hold);
  void ResetPolygonAfterSnapshot();

  TPolygon* fPolygon = nullptr;
  TJoinedPoseKeeper* fKeeper = nullptr;
  int16_t fVertex = 0, fEdge = 0;
  int16_t fChanged = 0;
  int16_t fSuspended = 0;
};

class TCurvPolySketchTracker : public TPolyCreateTracker {
  ZN_CLASS_ID(TPolyCreateTracker, 696)
};

class TCurvPolyVertexTracker : public TPolyResizeTracker {
  ZN_CLASS_ID(TPolyResizeTracker, 697)
};

class TCurvPolyEdgeTracker : public TPolySketchTracker {
  ZN_CLASS_ID(TPolySketchTracker, 698)
};

class TLineEndTracker : public TResizeTracker {
  ZN_CLASS_ID(TResizeTracker, 811)

public:
  // (view, line, grabbed end: 0 end 1, 1 end 2); a missing line fails with -108.
  void ILineEndTracker(TTrackerView* view, TLine* line, int16_t end);
  TCommand* AdjustTrackedPoints(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved,
                                Vector2D& anchorPoint, Vector2D& previousPoint, Vector2D& currentPoint,
                                int16_t viewScrolled) override;
  void BeforeSnapshot() override;

private:
  TLine* fLine = nullptr;
  int16_t fMoved = 0;
};
