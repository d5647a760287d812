/*
 * Implements radio items that show or hide other items of their dialog, and a variant that paints
 * itself from bitmap resources. ReadData appends a link table to the base radio data, and
 * ValueChanged walks that table, finding each linked item in the dialog window by control id and
 * identifier. TBitmapRadioItem picks a bitmap number from the check state and blits it on every
 * owner-draw request.
 */
#include "TLinkedRadioItem.h"

#include "GetResource.h"
#include "TMacControl.h"
#include "TWindowsDialog.h"
#include "ZNException.h"
#include "platform/gdi.h"

void TLinkedRadioItem::ILinkedRadioItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  fLinkCount = 0;
  IRadioItem(dialog, identifier, cursor);
}

// The links follow the base radio data after two skipped bytes: a count, then pairs of control id
// and code. A negative count fails. Entries past kMaxLinks are still read, so the cursor stays
// aligned, but they are not stored.
void TLinkedRadioItem::ReadData(TItemCursor& cursor) {
  TRadioItem::ReadData(cursor);
  if (cursor.IsNull()) return;
  cursor.Skip(2);
  const int16_t count = cursor.ReadShort();
  if (count < 0) Failure(0, 0);
  for (int16_t i = 0; i < count; ++i) {
    TRadioLink link;
    link.controlId = cursor.ReadUShort();
    link.identifier = cursor.ReadCode();
    if (fLinkCount < kMaxLinks) fLinks[static_cast<size_t>(fLinkCount++)] = link;
  }
}

void TLinkedRadioItem::Redisplay() {
  // Only values 0 through 2 are sent as the check state; any other value leaves the button as it
  // is.
  if (fControl != nullptr && fControl->GetSafeHwnd() != nullptr && fValue >= 0 && fValue <= 2)
    fControl->SendMessage(platform::BM_SETCHECK, static_cast<platform::WPARAM>(fValue));
  ReapplyEnabled();
}

void TLinkedRadioItem::ValueChanged() {
  TWindowsDialog* window = AsDialogWindow(GetDialogWindow());
  if (window == nullptr) return;
  for (int16_t i = 0; i < fLinkCount; ++i) {
    const TRadioLink& link = fLinks[static_cast<size_t>(i)];
    TDialogItem* linked = window->FirstItemThatDo(
        [&link](TDialogItem* item) { return item->fControlId == link.controlId && item->fIdentifier == link.identifier; });
    // A link whose item is not in the dialog is skipped.
    if (linked == nullptr) continue;
    // Only the value 1 shows the linked items; 0, the mixed value 2 and any other value hide them.
    if (fValue == 1) {
      linked->fHiddenByLink = 0;
      linked->Show(1);
    } else {
      linked->Show(0);
      linked->fHiddenByLink = 1;
    }
  }
}

void TBitmapRadioItem::IBitmapRadioItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  ILinkedRadioItem(dialog, identifier, cursor);
}

uint16_t TBitmapRadioItem::BitmapNumber(bool focus) const {
  // Focus forces the on bitmap; otherwise any check state above zero counts as on. For example, a
  // checked button with control id 40 draws bitmap 3040.
  const bool on = focus || (fControl != nullptr && fControl->GetSafeHwnd() != nullptr &&
                            fControl->SendMessage(platform::BM_GETCHECK) > 0);
  return static_cast<uint16_t>(fControlId + (on ? kOnBitmapOffset : kOffBitmapOffset));
}

void TBitmapRadioItem::DrawBitmap(platform::DRAWITEMSTRUCT* draw, uint16_t number) {
  if (draw == nullptr) return;
  // The bitmap is loaded on each draw and deleted at the end. It is drawn at its own size at the
  // item DC's origin and is not scaled to the item rectangle.
  platform::HBITMAP bitmap = platform::LoadBitmap(GetResourceLibrary1(), platform::MAKEINTRESOURCE(number));
  if (bitmap == nullptr) return;
  platform::HDC memory = platform::CreateCompatibleDC(draw->hDC);
  platform::HBITMAP old = platform::SelectObject(memory, bitmap);
  platform::BITMAP size{};
  platform::GetObject(bitmap, sizeof size, &size);
  platform::BitBlt(draw->hDC, 0, 0, size.bmWidth, size.bmHeight, memory, 0, 0, platform::SRCCOPY);
  platform::SelectObject(memory, old);
  platform::DeleteDC(memory);
  platform::DeleteObject(bitmap);
}

void TBitmapRadioItem::DrawEntire(platform::DRAWITEMSTRUCT* draw) {
  DrawBitmap(draw, BitmapNumber(false));
  ReapplyEnabled();
}

void TBitmapRadioItem::DrawFocus(platform::DRAWITEMSTRUCT* draw) { DrawBitmap(draw, BitmapNumber(true)); }

void TBitmapRadioItem::DrawSelection(platform::DRAWITEMSTRUCT* draw) { DrawBitmap(draw, BitmapNumber(false)); }
