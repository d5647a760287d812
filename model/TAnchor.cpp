/*
 * An anchor pushes its mode onto the body it is attached to. Setting the mode, attaching to a body
 * and reading the stored mode all pass the mode on, and detaching resets the body to mode 0.
 * Bodies numbered 0 are skipped on attach and detach, and the drop rules treat them as the
 * background. The mode is stored as one long followed by version 1 under its own tag.
 */
#include "TAnchor.h"

#include "Numerics.h"
#include "QDDraw.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

void TAnchor::SetAnchorMode(int32_t mode) {
  fAnchorMode = mode;
  // Unlike SetBody, this passes the mode on even to a body numbered 0.
  if (GetBody()) GetBody()->SetAnchorMode(mode);
}

void TAnchor::SetBody(TMass* body) {
  TPoint::SetBody(body);
  if (body && body->GetNumber() != 0) body->SetAnchorMode(fAnchorMode);
}

void TAnchor::DetachFromBody() {
  TMass* body = GetBody();
  if (body && body->GetNumber() != 0) {
    // A failure to reset the body is deleted and swallowed, so the anchor is still detached from
    // it below.
    try {
      body->SetAnchorMode(0);
    } catch (ZNException* failure) {
      delete failure;
    }
  }
  TPoint::DetachFromBody();
}

void TAnchor::CollectDroppedAnchors(TObjectList* remove) {
  TMass* body = GetBody();
  if (body == nullptr || body->GetNumber() == 0) {
    remove->InsertLast(this);
    return;
  }
  TObjectList* points = body->GetPoints();
  bool others = false;
  // Walks the body's points from last to first, collecting every other anchor. This anchor joins
  // the list only when another was found, so a lone anchor on a body stays.
  for (int32_t i = points->GetSize(); i >= 1; --i) {
    auto* link = static_cast<TLink*>(points->At(i));
    if (link != this && link->IsMemberClass(TAnchor::kClassId)) {
      remove->InsertLast(link);
      others = true;
    }
  }
  if (others) remove->InsertLast(this);
}

void TAnchor::NotifyLinked(TLink* source, TLink* a, TLink* object, TSnapshotNotes* command) {
  if (source == GetBody()) ConnectPair(a, object, command);
  TPoint::NotifyLinked(source, a, object, command);
}

int32_t TAnchor::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUIAnchor) return TPoint::ReadTag(tag, reader);
  // The field order must match WriteTag: the mode as a long, then version 1.
  SetAnchorMode(reader.ReadLong());
  reader.ReadVersion(1);
  return kHandled;
}

void TAnchor::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagUIAnchor) return TPoint::WriteTag(tag, writer);
  writer.WriteLong(fAnchorMode);
  writer.WriteVersion(1);
}

void TAnchor::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUIAnchor);
  TPoint::ListTags(writer);
}

void TAnchor::DrawShape(const ZN_CRect& screenRect, int16_t flags) {
  // With bit 0 of flags set, only anchors whose mark B is set are drawn.
  if ((flags & 1) && !TestMarkB()) return;
  ZN_CPoint at;
  GetLabelPoint(at);
  // The label point is tested against the screen rectangle widened by 4 on each side, so an anchor
  // just outside the edge still draws its icon.
  if (screenRect.left - 4 <= at.h && at.h <= screenRect.right + 4 && screenRect.top - 4 <= at.v &&
      at.v <= screenRect.bottom + 4)
    PlotIconAt(GetIconByName("AnchorIcon"), at.h, at.v);
}

void TAnchor::SnapPointToGrid(Vector2D* points) {
  // Without an owner the points are left unchanged; otherwise both points are rounded in x and y
  // to the owner's step.
  if (!GetOwner()) return;
  const double step = GetOwner()->DefaultSettingA();
  for (int i = 0; i < 2; ++i) {
    RoundToStep(points[i].x, step);
    RoundToStep(points[i].y, step);
  }
}
