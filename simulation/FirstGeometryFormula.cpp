/*
 * Finds the geometry formula by scanning the group up to three times, once per kind in priority
 * order, so a later body still wins over an earlier point.
 */
#include "FirstGeometryFormula.h"

#include "TConstraint.h"
#include "TMass.h"
#include "TPoint.h"
#include "TPropertyCommand.h"

namespace {

TLink* FirstMatching(TObjectList* objects, bool (*matches)(TLink* object)) {
  if (!objects) return nullptr;
  // The list is indexed from 1.
  for (int32_t i = 1; i <= objects->GetSize(); ++i) {
    auto* object = static_cast<TLink*>(objects->At(i));
    if (matches(object)) return object;
  }
  return nullptr;
}

}  // namespace

TLink* FirstGeometryFormula(TObjectList* objects, TFormulaValue*& formula, uint32_t& code) {
  // The outputs are set first, so a miss leaves the placement code and a null formula.
  code = kPlacementCode;
  formula = nullptr;
  if (TLink* body = FirstMatching(
          objects, [](TLink* o) { return IsMemberOfClass(o, TMass::kClassId) && o->GetNumber() != 0; })) {
    TFormulaValue *x = nullptr, *y = nullptr, *r = nullptr;
    static_cast<TMass*>(body)->GetPositionFormulas(x, y, r);
    // Only the x formula is answered; y and r are read and dropped.
    formula = x;
    return body;
  }
  if (TLink* point = FirstMatching(objects, [](TLink* o) { return IsMemberOfClass(o, TPoint::kClassId); })) {
    formula = static_cast<TPoint*>(point)->XValue();
    return point;
  }
  if (TLink* constraint = FirstMatching(objects, [](TLink* o) { return IsMemberOfClass(o, TConstraint::kClassId); })) {
    formula = static_cast<TConstraint*>(constraint)->GetBaseAngleValue();
    return constraint;
  }
  return nullptr;
}
