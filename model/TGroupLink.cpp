/*
 * Converts polygons and curved slots that still carry older-format placement data into the current
 * form, once a reader hands the read objects to Act. Act first gathers every polygon with a
 * nonzero reference offset into fConverted. If there are any, the points on those polygons are
 * shifted, each polygon's position, centre of mass and vertex rows are rebased, and link formulas
 * naming the polygon's position are rewritten. Curved slots with a legacy vector are converted
 * next. Each conversion calls PostRecompute, whose once-per-Act flag fRecomputePosted also decides
 * whether the user is alerted at the end.
 */
#include "TGroupLink.h"

#include <string>

#include "ErrorAlert.h"
#include "TCurvedSlot.h"
#include "TFrameHistory.h"
#include "TModelRoot.h"
#include "TPointTable.h"
#include "TPolygon.h"

namespace {

// Set through SetRecomputePoster. While it is null, PostRecompute posts nothing and leaves
// fRecomputePosted at 0, so Act shows no alert either.
TGroupLinkB::RecomputePoster gRecomputePoster = nullptr;

bool IsZero(const Vector2D& v) { return v.x == 0 && v.y == 0; }

// Subtracts `by` from every row of the one-based table, and does nothing for a null table. For
// example, a row (5, 3) offset by (2, 1) becomes (3, 1).
void OffsetRows(TPointTable* table, const Vector2D& by) {
  if (!table) return;
  for (int16_t i = 1; i <= table->CountRows(); ++i) {
    const Vector2D v = table->GetRow(i);
    table->SetRow(i, {v.x - by.x, v.y - by.y});
  }
}

}  // namespace

void TGroupLinkB::SetRecomputePoster(RecomputePoster poster) { gRecomputePoster = poster; }

// Initialize runs before fWorld is set, because Initialize itself clears fWorld.
TGroupLinkB* TGroupLinkB::Make(TModelRoot* world) {
  auto* link = new TGroupLinkB;
  link->Initialize();
  link->fWorld = world;
  return link;
}

TGroupLinkB::~TGroupLinkB() {
  fConverted.clear();
  fWorld = nullptr;
  fObjects = nullptr;
}

void TGroupLinkB::Initialize() {
  fConverted.clear();
  fObjects = nullptr;
  fRecomputePosted = 0;
  fWorld = nullptr;
  TGroupLink::Initialize();
}

void TGroupLinkB::Act(TObjectList* objects, int32_t /*readerValue*/) {
  // fObjects is kept even when the early return below skips the conversion. With no world, no list
  // or an empty list, nothing is converted and no alert is shown.
  fObjects = objects;
  if (!fWorld || !objects || objects->GetSize() == 0) return;
  // Cleared so that polygons gathered by an earlier Act are not converted a second time.
  fConverted.clear();
  objects->EachDo([&](TObject* o) {
    auto* polygon = dynamic_cast<TPolygon*>(o);
    if (polygon && !IsZero(polygon->GetReferenceOffset())) fConverted.push_back({polygon, polygon->GetReferenceOffset()});
  });
  // The three polygon steps run only when at least one polygon carries an offset, while curved
  // slots are checked in every case.
  if (!fConverted.empty()) {
    MovePointsOnConvertedPolygons();
    ConvertPolygons();
    RewritePositionFormulas();
  }
  ConvertCurvedSlots();
  // The alert appears only when a recompute was actually posted during this Act. Resetting the
  // flag lets a later Act post and alert again.
  if (fRecomputePosted) {
    ErrorAlert(kOlderObjectsConverted, kOlderObjectsMessage);
    fRecomputePosted = 0;
  }
}

// Each point whose body is a converted polygon has that polygon's offset subtracted from its local
// pose. The return after the first match keeps a point from being shifted twice.
void TGroupLinkB::MovePointsOnConvertedPolygons() {
  fObjects->EachDo([&](TObject* o) {
    auto* point = dynamic_cast<TPoint*>(o);
    if (!point) return;
    for (const ConvertedPolygon& c : fConverted) {
      if (point->GetBody() != c.polygon) continue;
      Pose2D pose = point->GetLocalPose();
      pose.x -= c.offset.x;
      pose.y -= c.offset.y;
      point->SetLocalPose(pose);
      return;
    }
  });
}

// For each polygon, the current position formulas take the legacy position. The centre of mass and
// every vertex row then move by minus the offset, and the legacy fields are zeroed before the
// offset is cleared so the polygon is not converted again.
void TGroupLinkB::ConvertPolygons() {
  for (const ConvertedPolygon& c : fConverted) {
    TPolygon* p = c.polygon;
    TFormulaValue *x = nullptr, *y = nullptr, *r = nullptr, *oldX = nullptr, *oldY = nullptr, *oldR = nullptr;
    p->GetPositionFormulas(x, y, r);
    p->GetLegacyPosition(oldX, oldY, oldR);
    x->Assign(*oldX);
    y->Assign(*oldY);
    r->Assign(*oldR);
    TFormulaValue *comX = nullptr, *comY = nullptr;
    p->GetCentreOfMassFields(comX, comY);
    p->SetFormulaConstant(comX->GetValue() - c.offset.x, comX);
    p->SetFormulaConstant(comY->GetValue() - c.offset.y, comY);
    OffsetRows(p->GetVertexTable(), c.offset);
    // Called after OffsetRows so that the radius is computed from the moved vertices.
    p->ComputeBoundingRadius();
    for (TFormulaValue* v : {oldX, oldY, oldR}) p->SetFormulaConstant(0, v);
    p->ClearReferenceOffset();
    p->GeometryChanged();
    PostRecompute();
  }
}

// "mass[n].p" of a converted polygon n now reads its centre of mass: "mass[n].cofm.p".
void TGroupLinkB::RewritePositionFormulas() {
  // Every formula value of every link in the list is rewritten once per converted polygon;
  // constant values are skipped. The polygon number comes from GetNumber, so polygon 3 turns
  // "mass[3].p" into "mass[3].cofm.p".
  fObjects->EachDo([&](TObject* o) {
    auto* link = dynamic_cast<TLink*>(o);
    if (!link) return;
    link->EachFormulaValueDo([&](TFormulaValue* value) {
      if (!value->IsFormula()) return;
      for (const ConvertedPolygon& c : fConverted) {
        const std::string n = std::to_string(c.polygon->GetNumber());
        const std::string from = "mass[" + n + "].p", to = "mass[" + n + "].cofm.p";
        value->ReplaceInFormula(Str255::FromCString(from.c_str()), Str255::FromCString(to.c_str()));
      }
    });
  });
}

// Only slots with a nonzero legacy vector are converted. A spline base point takes its x and y
// from the first two legacy values, and all three legacy values are then zeroed. The control
// points move by minus the vector, the curve is rebuilt, and the vector is cleared so the slot is
// not converted again.
void TGroupLinkB::ConvertCurvedSlots() {
  fObjects->EachDo([&](TObject* o) {
    auto* slot = dynamic_cast<TCurvedSlot*>(o);
    if (!slot || IsZero(slot->GetLegacyVector())) return;
    const Vector2D legacy = slot->GetLegacyVector();
    if (auto* spline = dynamic_cast<TSplinePoint*>(slot->GetBasePoint())) {
      TFormulaValue *a = nullptr, *b = nullptr, *c = nullptr;
      spline->GetLegacyValues(a, b, c);
      spline->XValue()->Assign(*a);
      spline->YValue()->Assign(*b);
      for (TFormulaValue* v : {a, b, c}) spline->SetFormulaConstant(0, v);
    }
    OffsetRows(slot->GetControlPoints(), legacy);
    slot->CurveChanged(1);
    slot->ClearLegacyVector();
    PostRecompute();
  });
}

// At most once per conversion, and only when the world has recorded frames that the conversion makes stale.
void TGroupLinkB::PostRecompute() {
  // After the first post of this Act, and for any world not of class kWorldClassId, nothing more
  // is posted.
  if (fRecomputePosted || !IsMemberOfClass(fWorld, kWorldClassId)) return;
  TFrameHistory* history = fWorld->GetHistory();
  // A last frame below 0 means the history has no recorded frames, so there is nothing stale to
  // recompute.
  if (!history || history->LastFrame() < 0 || !gRecomputePoster) return;
  gRecomputePoster(fWorld);
  fRecomputePosted = 1;
}
