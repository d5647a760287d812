/*
 * Adapts the general point to the system's centre of mass. Its local coordinates are read-only and
 * its radius has no property. It draws as an icon at its label point. Its engine record gives the
 * formulas GroupCofM(0).x and .y while shown, and constant zeros otherwise. A menu command toggles
 * the shown state, and the icon marks whether the frame values it was last given still lie before
 * the last frame.
 */
#include "TCOMPoint.h"

#include <cstdlib>

#include "Menus.h"
#include "QDDraw.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

constexpr uint32_t kLocalX = FourCC("p__x"), kLocalY = FourCC("p__y"), kLocalR = FourCC("p__r");

}  // namespace

void TCOMPoint::Initialize() {
  // The fields are set before the base initialisation, and then the point and its name are hidden,
  // so a new centre of mass is neither drawn nor hit until it is toggled on.
  fFrame = -1;
  fHasFrameValues = 0;
  TPoint::Initialize();
  SetShown(0);
  SetNameShown(0);
}

TFormulaValue* TCOMPoint::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                            FormulaDimension& dimension, int16_t& enabled) {
  // The radius has no property at all, while x and y are still returned but with enabled forced to
  // 0.
  if (code == kLocalR) return nullptr;
  TFormulaValue* value = TPoint::GetNumberProperty(code, minimum, maximum, dimension, enabled);
  if (code == kLocalX || code == kLocalY) enabled = 0;
  return value;
}

void TCOMPoint::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  // Writes to the local coordinates or the radius are dropped.
  if (code == kLocalX || code == kLocalY || code == kLocalR) return;
  TPoint::SetNumberProperty(code, value);
}

int32_t TCOMPoint::GetVectorProperty(int16_t code, int16_t& enabled, int16_t& value) {
  // Vector codes from kVelocityVector through kNoVectors are handled here with value 0; other
  // codes go to the point.
  if (code < kVelocityVector || code > kNoVectors) return TPoint::GetVectorProperty(code, enabled, value);
  value = 0;
  return kHandled;
}

// Only the first object is connected; the second link and the notes are dropped.
void TCOMPoint::ConnectPair(TLink* object, TLink*, TSnapshotNotes*) { TPoint::ConnectPair(object, nullptr, nullptr); }

int32_t TCOMPoint::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUICOMPoint) return TPoint::ReadTag(tag, reader);
  // The record carries only a version.
  reader.ReadVersion(2);
  return kHandled;
}

void TCOMPoint::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag == tagUICOMPoint) return writer.WriteVersion(2);
  // The engine point record is a short 0, the x and y formulas, a third constant 0 and version 2.
  if (tag != tagEngPoint) return TPoint::WriteTag(tag, writer);
  writer.WriteShort(0);
  if (IsShown()) {
    writer.WriteFormulaText(Str255::FromCString("GroupCofM(0).x"));
    writer.WriteFormulaText(Str255::FromCString("GroupCofM(0).y"));
  } else {
    writer.WriteFormulaConstant(0);
    writer.WriteFormulaConstant(0);
  }
  writer.WriteFormulaConstant(0);
  writer.WriteVersion(2);
}

void TCOMPoint::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUICOMPoint);
  TPoint::ListTags(writer);
}

void TCOMPoint::VarListItemChanged(int32_t index, TFormulaValue* value) {
  TPoint::VarListItemChanged(index, value);
  // Any list item marks the point as having frame values and remembers the item's index as its
  // frame.
  fHasFrameValues = 1;
  fFrame = static_cast<int16_t>(index);
}

void TCOMPoint::FrameChanged(int16_t, int16_t, int16_t lastFrame) {
  // The flag survives only while the remembered frame is below lastFrame; for example, frame 10
  // with lastFrame 10 clears it, and only a later VarListItemChanged sets it again.
  fHasFrameValues = fHasFrameValues && fFrame < lastFrame;
}

TCommand* TCOMPoint::DoMenuCommand(int16_t command, int16_t& handled) {
  if (command != kToggleCOMCommand) return TPoint::DoMenuCommand(command, handled);
  // Edit permission is checked before the state flips; the toggle then refreshes the menus,
  // redraws the object and reports a simulation change.
  if (GetOwner()) GetOwner()->CheckEditAllowed();
  SetShown(!IsShown());
  InvalidateMenus();
  InvalidateObject(this);
  Changed(kSimulationChange);
  handled = 1;
  return nullptr;
}

platform::HMENU TCOMPoint::GetInMenu() { return LoadMenuByName("InNoMenu"); }
platform::HMENU TCOMPoint::GetOutMenu() { return LoadMenuByName("OutCOMMenu"); }

void TCOMPoint::SetupMenus() {
  TPoint::SetupMenus();
  EnableCheckCommand(kToggleCOMCommand, true, IsShown());
}

void TCOMPoint::DrawHandles(const ZN_CRect&, int16_t oldState, int16_t newState) {
  // An unchanged state draws nothing. Each change inverts the square once, so a second inversion
  // restores the pixels.
  if (oldState == newState) return;
  ZN_CPoint at;
  GetLabelPoint(at);
  const ZN_CRect r{static_cast<int16_t>(at.v - 3), static_cast<int16_t>(at.h - 3), static_cast<int16_t>(at.v + 3),
                   static_cast<int16_t>(at.h + 3)};
  InvertRect(r);
}

bool TCOMPoint::ContainsPoint(ZN_CPoint point) {
  ZN_CPoint at;
  GetLabelPoint(at);
  // A hit lies within 4 pixels of the label point on both axes, that is, a 9 by 9 pixel square.
  return std::abs(point.h - at.h) <= 4 && std::abs(point.v - at.v) <= 4;
}

void TCOMPoint::DrawShape(const ZN_CRect& screenRect, int16_t) {
  ZN_CPoint at;
  GetLabelPoint(at);
  // The icon is drawn only when the label point lies within 8 pixels of the screen rectangle; the
  // name chosen depends on whether the frame values are current.
  if (screenRect.left - 8 <= at.h && at.h <= screenRect.right + 8 && screenRect.top - 8 <= at.v &&
      at.v <= screenRect.bottom + 8)
    PlotIconAt(GetIconByName(fHasFrameValues ? "COMIcon" : "COMXIcon"), at.h, at.v);
}

bool TCOMPoint::HitPointHotPoint(double tolerance, const Vector2D& world, Vector2D& local, Vector2D& worldOut,
                                 int16_t& kind) {
  // A hidden point has no hot points.
  return IsShown() && TPoint::HitPointHotPoint(tolerance, world, local, worldOut, kind);
}
