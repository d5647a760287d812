// Doubles of the world view, its frames, its world and the hot-point snapper
// for the tracker tests. The view frame maps a pixel to a hundredth of a
// world unit; the world's model root is optional.
#pragma once

#include <string>
#include <vector>

#include "THotPointSnapper.h"
#include "TTracker.h"
#include "TTrackerView.h"
#include "ZNException.h"

// Both frames start as the identity and are then scaled uniformly by k, so a test can swap in
// another transform by assigning the field.
struct FakeFrames : TFrameSource {
  Transform2D view = Scaled(0.01);
  Transform2D grid = Scaled(1);
  static Transform2D Scaled(double k) {
    Transform2D t;
    t.SetIdentity();
    t.ScaleBy(k);
    return t;
  }
  Transform2D GetViewFrame() const override { return view; }
  Transform2D GetGridFrame() const override { return grid; }
};

struct FakeSnapper : THotPointSnapper {
  bool near = false;
  Vector2D hotPoint = {0, 0};
  int highlights = 0, clears = 0;
  // found is written with hotPoint whether or not near is set, so a caller that reads it after a
  // false answer sees that point; the answer itself comes only from near.
  bool FindHotPoint(const Vector2D&, Vector2D& found) override {
    found = hotPoint;
    return near;
  }
  // These two only count calls, so a test can check how many highlights and clears a tracker step
  // made.
  void HighlightAt(int32_t) override { ++highlights; }
  void ClearHighlight() override { ++clears; }
};

struct FakeWorld : TTrackerWorld {
  int16_t snapSetting = 0;
  double spacing = 0.1;
  TModelRoot* root = nullptr;
  TObject* snapper = nullptr;
  // Calls are kept as text in the order they arrive, so one comparison checks both which refresh
  // calls were made and their order.
  std::vector<std::string> calls;
  std::vector<TNamedLink*> added;
  int16_t GetSnapSetting() const override { return snapSetting; }
  double GetGridSpacing() const override { return spacing; }
  TObject* GetObjectByCode(uint32_t code) override {
    // Only the hot-point snapper code is answered; any other code, or a world with no snapper set,
    // goes to Failure(-25000, 0).
    if (code != kHotPointSnapperCode || !snapper) Failure(-25000, 0);
    return snapper;
  }
  TModelRoot* GetModelRoot() override { return root; }
  void EndDrag() override { calls.push_back("EndDrag"); }
  // Both arguments are recorded, so RefreshAfterRedo(3, 1) appears as "RefreshAfterRedo 3 1".
  void RefreshAfterRedo(int16_t a, int16_t b) override {
    calls.push_back("RefreshAfterRedo " + std::to_string(a) + " " + std::to_string(b));
  }
  void RefreshAfterUndo() override { calls.push_back("RefreshAfterUndo"); }
  void RefreshForPlacement() override { calls.push_back("RefreshForPlacement"); }
  void FinishPending() override { calls.push_back("FinishPending"); }
  // Added objects go into their own list and not into calls, so they never change the recorded
  // call sequence.
  void NoteObjectAdded(TNamedLink* object) override { added.push_back(object); }
  void RefreshSelectionDisplay() override { calls.push_back("RefreshSelectionDisplay"); }
  void ApplyMenuAttribute(TLink*, int16_t command, int16_t on) override {
    calls.push_back("MenuAttribute " + std::to_string(command) + " " + std::to_string(on));
  }
  // Only the value is recorded; the link and the attribute code are ignored.
  void ApplyAttribute(TLink*, uint32_t, int32_t value) override {
    calls.push_back("Attribute " + std::to_string(value));
  }
};

struct FakeView : TTrackerView {
  // GetWorld answers this pointer as it stands, so a test must set it before the tracker asks for
  // the world.
  FakeWorld* world = nullptr;
  FakeFrames frames;
  bool contains = true;
  LongRect extent = {0, 0, 200, 100};
  bool scrolls = false;
  std::vector<int16_t> snapDisplays;
  std::vector<int16_t> cursors;
  int feedbackDraws = 0, vectorShows = 0, endDrags = 0;
  Vector2D shownPoint = {0, 0};

  // The constrained point is left as the caller passed it, and TrackMouse hands back the same
  // command, so tracking goes on with it.
  void TrackConstrain(LongPoint, LongPoint, LongPoint&) override {}
  void TrackFeedback(LongPoint, LongPoint, bool, bool) override {}
  TCommand* TrackMouse(TCommand* command, int16_t, LongPoint, LongPoint, LongPoint, bool) override { return command; }
  bool ContainsPoint(LongPoint) const override { return contains; }
  TTrackerWorld* GetWorld() override { return world; }
  TFrameSource* GetFrameSource() override { return &frames; }
  bool ScrollToward(LongPoint) override { return scrolls; }
  LongRect GetExtent() const override { return extent; }
  bool IsShowing() const override { return true; }
  void SetSnapDisplay(int16_t mode) override { snapDisplays.push_back(mode); }
  // Only the cursor's resource number is kept, so the standard arrow shows up as 0.
  void SetToolCursor(const CursorRef& cursor) override { cursors.push_back(cursor.Number()); }
  void PrepareTrackStep() override {}
  void DrawTrackerFeedback(TTracker*) override { ++feedbackDraws; }
  // Only the second vector is kept in shownPoint; the first is ignored.
  void ShowVectorAndCoordinates(const Vector2D&, const Vector2D& point) override {
    ++vectorShows;
    shownPoint = point;
  }
  void EndDrag() override { ++endDrags; }
  double GetViewValue(TTracker*) override { return 0; }
};

// A mouse-down event at the point and tick.
inline EventRecord PressAt(LongPoint p, int32_t when) {
  EventRecord event;
  event.what = 1;
  event.when = when;
  // h goes into the high 16 bits and v into the low 16, each cut to 16 bits first; passing v
  // through uint16_t stops a negative v from sign-extending over h, so h = 3, v = -1 packs to
  // 0x0003FFFF.
  event.where = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(p.h)) << 16) |
                                     static_cast<uint16_t>(p.v));
  return event;
}
