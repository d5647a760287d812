/*
 * Drives an owner-drawn list box that shows a table of the computed properties of the selected
 * objects. Each list entry is one row, drawn as a bold row number followed by two sunken value
 * cells. SetTarget collects the objects that report a table for the grid's identifier and sizes
 * the list to the smallest of those tables. Drawing asks GetCellValueText for each cell's text
 * through a cell code built from the list code, the row and the column. One TGridCellField editor
 * is moved over the current cell by BeginCell and PlaceEditor, which also retarget the add-vertex
 * and delete-vertex items; clicks, keyboard moves and focus drawing all end there. TValueGridItem
 * fills the cells with the objects' values in the shown units.
 */
#include "TGridItem.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "DialogFlags.h"
#include "TFieldUnitHandler.h"
#include "TGridCellField.h"
#include "TGridEdit.h"
#include "TMacControl.h"
#include "TObjectList.h"
#include "TTemplateDialog.h"
#include "TVertexTableDialog.h"
#include "TWindowsDialog.h"
#include "ZNException.h"

namespace {

// Set through SetSharedLineHeight. MeasureItem makes every row at least one pixel taller than
// this.
int16_t gSharedLineHeight = 0;

// Number of digits used by DoubleToString when no unit handler is present.
constexpr int16_t kUnconvertedDigits = 7;
// Passed as the digits argument to the unit handler's FormatValue.
constexpr int16_t kAllDigits = 32767;

// Returns false when there is no list box window or when the list box answers LB_ERR; the
// rectangle is then left untouched.
bool ItemRectOf(TMacControl* list, int32_t index, platform::RECT* rect) {
  return list != nullptr && list->GetSafeHwnd() != nullptr &&
         list->SendMessage(platform::LB_GETITEMRECT, static_cast<platform::WPARAM>(index),
                           reinterpret_cast<platform::LPARAM>(rect)) != platform::LB_ERR;
}

void OffsetCell(platform::RECT* r, int dx, int dy) {
  r->left += dx, r->right += dx, r->top += dy, r->bottom += dy;
}

// Returns 0 when the list box window does not exist yet.
int32_t EntryCount(TMacControl* list) {
  if (list == nullptr || list->GetSafeHwnd() == nullptr) return 0;
  return static_cast<int32_t>(list->SendMessage(platform::LB_GETCOUNT));
}

// Drops characters from the end until the text is at most `width` wide.
void CutToWidth(platform::HDC dc, std::string& text, int width) {
  // Each pass measures the whole remaining text. If not even one character fits, the text ends up
  // empty.
  platform::SIZE size{0, 0};
  while (!text.empty()) {
    platform::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (size.cx <= width) return;
    text.pop_back();
  }
}

// Draws shadow lines on the left and top and highlight lines on the right and bottom, all inside
// the rectangle, so the cell looks sunken.
void FrameSunken(platform::HDC dc, const platform::RECT& r) {
  const auto line = [dc](int x0, int y0, int x1, int y1, int colour) {
    platform::HPEN pen = platform::CreatePen(platform::PS_SOLID, 1, platform::GetSysColor(colour));
    // If a pen cannot be made, the silent failure is raised and the frame is not finished.
    if (pen == nullptr) Failure(-108, 0);
    platform::HPEN old = platform::SelectObject(dc, pen);
    platform::MoveToEx(dc, x0, y0, nullptr);
    platform::LineTo(dc, x1, y1);
    platform::SelectObject(dc, old);
    platform::DeleteObject(pen);
  };
  line(r.left, r.bottom - 1, r.left, r.top, platform::COLOR_BTNSHADOW);
  line(r.left, r.top, r.right, r.top, platform::COLOR_BTNSHADOW);
  line(r.right - 1, r.top, r.right - 1, r.bottom, platform::COLOR_BTNHIGHLIGHT);
  line(r.left, r.bottom - 1, r.right, r.bottom - 1, platform::COLOR_BTNHIGHLIGHT);
}

}  // namespace

void SetSharedLineHeight(int16_t height) { gSharedLineHeight = height; }
int16_t SharedLineHeight() { return gSharedLineHeight; }

// Keeps the list code's low 16 bits. The upper half holds the row's low 15 bits, with bit 15 set
// for column 1. For example, list code 0x00120034 with row 3 in column 1 gives 0x80030034; the
// same row in column 2 gives 0x00030034.
uint32_t TGridItem::CellCode(uint32_t listCode, uint32_t cell) {
  const uint32_t upper = (static_cast<uint32_t>(RowOf(cell)) & 0x7FFF) | (ColumnOf(cell) == 1 ? 0x8000u : 0u);
  return (listCode & 0xFFFF) | upper << 16;
}

// The right field is an absolute coordinate. With item.left 0 and item.right 140: n is 20 and s is
// 80, so column 0 spans 2 to 20, column 1 spans 22 to 80 and column 2 spans 82 to 140. The value
// cells stop one pixel above the row's bottom.
platform::RECT TGridItem::CellRect(const platform::RECT& item, int16_t column) {
  const int n = item.right / 7;
  const int s = n + (item.right - n) / 2;
  switch (column) {
    case 0: return {item.left + 2, item.top, n, item.bottom};
    case 1: return {item.left + 2 + n, item.top, s, item.bottom - 1};
    default: return {s + 2, item.top, 2 * s - n, item.bottom - 1};
  }
}

TGridItem::~TGridItem() {
  if (fFont != nullptr) platform::DeleteObject(fFont);
  // The editor is deleted only when the grid owns it. Otherwise the dialog window's items free it.
  if (fEditorOwned) delete fEditor;
  fEditor = nullptr;
  fAddVertexItem = fDeleteVertexItem = nullptr;
  if (fObjects != nullptr) {
    fObjects->DeleteAll();
    delete fObjects;
    fObjects = nullptr;
  }
  fCurrentRow = fCurrentColumn = 1;
  fCurrentRowIndex = 0;
  fKeyboardColumn = 1;
  // A vertex table dialog keeps a pointer to its grid, so it is told to forget this one.
  if (TWindowsDialog* window = DialogWindow()) {
    if (TMacDialog* owner = window->Owner(); IsMemberOfClass(owner, TVertexTableDialog::kClassId))
      static_cast<TVertexTableDialog*>(owner)->ForgetGrid(this);
  }
}

TWindowsDialog* TGridItem::DialogWindow() const { return AsDialogWindow(GetDialogWindow()); }

// Init reads the item record first, so fControl and fListCode are set before the editor is made
// under the list box.
void TGridItem::IGridItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  Init(dialog, identifier, cursor);
  fObjects = NewEmptyObjectList();
  try {
    if (TWindowsDialog* window = AsDialogWindow(dialog)) {
      fDeleteVertexItem = window->FindItemById(kDeleteVertexCode);
      fAddVertexItem = window->FindItemById(kAddVertexCode);
    }
    MakeEditor();
    // Companion identifiers get the current cell's code here, but no values are loaded, because no
    // template dialog is known yet.
    RetargetCompanions(CellCode(fListCode, CurrentCell()), false);
  } catch (ZNException*) {
    // Undoes only what this method made and then rethrows. MakeEditor has already freed its own
    // editor.
    delete fObjects;
    fObjects = nullptr;
    fAddVertexItem = fDeleteVertexItem = nullptr;
    throw;
  }
}

// The editor belongs to the dialog window's items, which free it; without a window the editor is the grid's.
void TGridItem::MakeEditor() {
  auto* editor = new TGridCellField;
  try {
    // The list box control is the editor's parent window. If setting up the field throws, the
    // previous editor stays in place.
    editor->IGridCellField(fControl, kEditorTableCode);
  } catch (ZNException*) {
    delete editor;
    throw;
  }
  if (fEditorOwned) delete fEditor;
  fEditor = editor;
  // The dialog is found by walking up from the list box.
  TWindowsDialog* window = AsDialogWindow(editor->GetDialogWindow());
  if (window != nullptr) window->AddItem(editor);
  fEditorOwned = window == nullptr;
  fEditorCode = fListCode;
  // The linked code records the grid's identifier. EnsureEditor rebuilds the editor when the two
  // no longer match.
  editor->fIdentifier = fListCode;
  editor->SetLinkedCode(fIdentifier);
  // If the list box window already exists, the editor's window is made now rather than waiting for
  // CreateWindow.
  if (fControl != nullptr && fControl->GetSafeHwnd() != nullptr) CreateWindow();
}

void TGridItem::CreateControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  MakeControlFromRecord(dialog, cursor, [&](const TItemRecord& record, const ZN_CRect& pixels) {
    auto* list = new TGridView(dialog, this, record.controlId, pixels.left, pixels.top,
                               static_cast<int16_t>(pixels.right - pixels.left),
                               static_cast<int16_t>(pixels.bottom - pixels.top));
    // The tab stop is removed from the record's style before the list box is created.
    list->SetStyle(record.style & ~platform::WS_TABSTOP);
    SetControl(list);
    list->Create();
  });
}

void TGridItem::CreateWindow() {
  CreateControlWindow();
  if (fEditor == nullptr) return;
  TMacControl* edit = fEditor->GetControl();
  if (edit == nullptr) return;
  // The editor window is made only after the list box window exists, because the list box is its
  // parent.
  if (edit->GetSafeHwnd() == nullptr) fEditor->CreateWindow();
  if (edit->GetSafeHwnd() == nullptr) return;
  if (fFont != nullptr) edit->SendMessage(platform::WM_SETFONT, reinterpret_cast<platform::WPARAM>(fFont), platform::TRUE);
  // Stays hidden until PlaceEditor shows it over a cell.
  edit->ShowWindow(platform::SW_HIDE);
}

int32_t TGridItem::ClientWidth() const {
  platform::RECT r{0, 0, 0, 0};
  if (fControl != nullptr && fControl->GetSafeHwnd() != nullptr) fControl->GetClientRect(&r);
  return r.right - r.left;
}

// The list box window, or null (an attached grid has no list box: attaching makes no control).
platform::HWND TGridItem::ListWindow() const { return fControl != nullptr ? fControl->GetSafeHwnd() : nullptr; }

// Does nothing for an attached grid, which has no list box.
void TGridItem::ControlCreated() {
  if (ListWindow() == nullptr) return;
  const int32_t width = ClientWidth();
  // Integer division makes the extent equal to the width for 2 or 3 columns, and 0 for 1 column.
  fControl->SendMessage(platform::LB_SETHORIZONTALEXTENT, static_cast<platform::WPARAM>(fColumns / 2 * width));
  fClientWidth = width;
  // Starts at the rectangle of column 1 in the top row. With a width of 140 this is left 22, right
  // 80.
  fCellRect = {2 + width / 7, 0, width / 7 + (width - width / 7) / 2, fRowHeight};
  fRowCount = static_cast<int16_t>(EntryCount(fControl));
  SetupFont();
}

void TGridItem::SetupFont() {
  TWindowsDialog* window = DialogWindow();
  if (ListWindow() == nullptr) return;
  if (window == nullptr || window->GetSafeHwnd() == nullptr) return;
  auto dialogFont = reinterpret_cast<platform::HFONT>(window->SendMessage(platform::WM_GETFONT));
  // Needs both the dialog window and its font. Otherwise the list box keeps its current font.
  if (dialogFont == nullptr || platform::GetObject(dialogFont, sizeof fFontDescription, &fFontDescription) == 0) return;
  fFontHeight = fFontDescription.lfHeight;
  fFontDescription.lfWeight = platform::FW_NORMAL;
  // fFontDescription is kept afterwards as the base for DrawRowNumber's bold font.
  fFontDescription.lfOutPrecision = 4;
  // The previous font is freed only after the new description has been read, and the list box then
  // switches to the new font.
  if (fFont != nullptr) platform::DeleteObject(fFont);
  fFont = platform::CreateFontIndirect(&fFontDescription);
  fControl->SendMessage(platform::WM_SETFONT, reinterpret_cast<platform::WPARAM>(fFont), platform::TRUE);
}

void TGridItem::MeasureItem(platform::MEASUREITEMSTRUCT* measure) {
  // Other controls of the dialog may pass through here, so only this list box's id is handled.
  if (measure == nullptr || measure->CtlID != fControlId) return;
  // For example, with a shared height of 15 an item of 13 pixels becomes 16.
  if (static_cast<int32_t>(measure->itemHeight) < gSharedLineHeight + 1)
    measure->itemHeight = static_cast<platform::UINT>(gSharedLineHeight + 1);
  fRowHeight = static_cast<int32_t>(measure->itemHeight);
}

int16_t TGridItem::EraseBackground(const platform::RECT& rect, platform::HDC dc) {
  // Fills with the button face colour and returns 1, where the base class returns 0.
  platform::FillRect(dc, &rect, platform::GetSysColorBrush(platform::COLOR_BTNFACE));
  return 1;
}

void TGridItem::DrawRowNumber(platform::HDC dc, const platform::RECT& item, int32_t index) {
  platform::LOGFONT bold = fFontDescription;
  bold.lfWeight = platform::FW_BOLD;
  platform::HFONT font = platform::CreateFontIndirect(&bold);
  // If the bold font cannot be made, the number is drawn in whatever font the DC already has.
  platform::HFONT old = font != nullptr ? platform::SelectObject(dc, font) : nullptr;
  platform::RECT cell = CellRect(item, 0);
  OffsetCell(&cell, 2, 2);
  // List index 0 is shown as row 1.
  const std::string number = std::to_string(index + 1);
  platform::SetBkMode(dc, platform::TRANSPARENT);
  platform::DrawText(dc, number.c_str(), -1, &cell, platform::DT_SINGLELINE);
  if (font != nullptr) {
    platform::SelectObject(dc, old);
    platform::DeleteObject(font);
  }
}

void TGridItem::DrawValueCell(platform::HDC dc, const platform::RECT& item, int32_t index, int16_t column) {
  // DrawEntire restores this value after drawing each whole row.
  fDrawingColumn = column;
  platform::RECT cell = CellRect(item, column);
  platform::FillRect(dc, &cell, platform::GetSysColorBrush(platform::COLOR_WINDOW));
  FrameSunken(dc, cell);
  // The offset also moves the right edge 2 pixels out. CutToWidth therefore uses the width minus
  // 2, so the text still ends at the cell's edge.
  OffsetCell(&cell, 2, 2);
  Str255 text;
  // Rows in cell codes count from 1, while list indexes count from 0.
  GetCellText(MakeCell(static_cast<int16_t>(index + 1), column), text);
  std::string shown(text.Text(), static_cast<size_t>(text.Length()));
  CutToWidth(dc, shown, cell.right - cell.left - 2);
  platform::SetBkMode(dc, platform::TRANSPARENT);
  platform::DrawText(dc, shown.c_str(), -1, &cell, platform::DT_SINGLELINE);
}

void TGridItem::DrawEntire(platform::DRAWITEMSTRUCT* draw) {
  // The value -1 comes from an empty list box, so there is no row to draw.
  if (draw == nullptr || draw->itemID == static_cast<platform::UINT>(-1)) return;
  TDialogBusy busy;
  // The current cell and the drawing column are saved here and restored at the end, so repainting
  // leaves them as they were, whatever the cell-text calls change.
  const int16_t row = fCurrentRow, column = fCurrentColumn;
  const int32_t drawing = fDrawingColumn;
  fRowHeight = draw->rcItem.bottom - draw->rcItem.top;
  const auto index = static_cast<int32_t>(draw->itemID);
  if (fFont != nullptr) platform::SelectObject(draw->hDC, fFont);
  DrawRowNumber(draw->hDC, draw->rcItem, index);
  DrawValueCell(draw->hDC, draw->rcItem, index, 1);
  DrawValueCell(draw->hDC, draw->rcItem, index, 2);
  fCurrentRow = row;
  fCurrentColumn = column;
  fDrawingColumn = drawing;
}

void TGridItem::DrawFocus(platform::DRAWITEMSTRUCT* draw) {
  if (draw == nullptr || draw->itemID == static_cast<platform::UINT>(-1)) return;
  TDialogBusy busy;
  fDrawingColumn = fKeyboardColumn;
  const platform::RECT rect = CellRect(draw->rcItem, fKeyboardColumn);
  // When the row gains focus, its index is recorded and the editor moves to the keyboard column of
  // that row.
  if ((draw->itemState & platform::ODS_FOCUS) != 0) {
    fCurrentRowIndex = static_cast<int32_t>(draw->itemID);
    BeginCell(MakeCell(static_cast<int16_t>(draw->itemID + 1), fKeyboardColumn));
  } else {
    // When the row loses focus, the editor is only marked as not shown. The things are told about
    // the current row with shown 0.
    PlaceEditor(rect, Str255(), 0);
  }
}

void TGridItem::DrawSelection(platform::DRAWITEMSTRUCT*) { fDrawingColumn = fKeyboardColumn; }

void TGridItem::GetCellText(uint32_t cell, Str255& text) {
  Str255 buffer;
  int16_t ok = 0;
  GetCellValueText(CellCode(fListCode, cell), buffer, &ok);
  // The text stays empty unless GetCellValueText reports it as usable.
  text = ok ? buffer : Str255();
}

// The base grid knows no values, so every cell reads as empty.
void TGridItem::GetCellValueText(uint32_t, Str255& text, int16_t* ok) {
  text = Str255();
  *ok = 0;
}

// Without a unit handler at start-up the grid shows values unconverted.
void TGridItem::EnsureUnits() {
  // Stays null when no default handler has been installed; GetCellValueText then shows raw
  // numbers.
  if (fUnits == nullptr) fUnits = DefaultFieldUnits();
}

void TGridItem::EnsureEditor() {
  TDialogBusy busy;
  // Rebuilt after the grid's identifier changes, because the old editor is linked to the old
  // identifier.
  if (fEditor == nullptr || fEditor->LinkedCode() != fIdentifier) MakeEditor();
  TMacControl* edit = fEditor->GetControl();
  // Beyond this point the only case handled is a current row past the end. For example, 3 rows
  // with index 5 moves the selection to index 2.
  if (fRowCount >= fCurrentRowIndex + 1 || edit == nullptr || edit->GetSafeHwnd() == nullptr || ListWindow() == nullptr)
    return;
  fCurrentRowIndex = fRowCount - 1;
  TWindowsDialog* window = DialogWindow();
  const platform::HWND focus = platform::GetFocus();
  // The grid stays quiet when its dialog is not active and neither the list box nor the editor has
  // focus. In that case no focus is taken and the editor is hidden.
  const bool quiet = (window == nullptr || platform::GetActiveWindow() != window->GetSafeHwnd()) &&
                     focus != fControl->GetSafeHwnd() && focus != edit->GetSafeHwnd();
  if (!quiet) fControl->SetFocus();
  fControl->SendMessage(platform::LB_SETCURSEL, static_cast<platform::WPARAM>(fCurrentRowIndex));
  if (quiet) edit->ShowWindow(platform::SW_HIDE);
}

void TGridItem::SetUnits(TFieldUnitHandler* units) {
  fUnits = units;
  // Makes the next SetTarget call repaint the list box.
  fNeedsRedraw = 1;
}

void TGridItem::SetListCode(uint32_t code) {
  fListCode = code;
  fEditorCode = code;
  // The editor's identifier is rebuilt with the new list code for the current cell.
  if (fEditor != nullptr) fEditor->fIdentifier = CellCode(code, CurrentCell());
}

// Calls f only for objects of the class kThingClassId. Other list members are skipped.
template <class F>
void TGridItem::EachThing(F&& f) {
  if (fObjects == nullptr) return;
  fObjects->EachDo([&](TObject* object) {
    if (IsMemberOfClass(object, kThingClassId)) f(static_cast<TPropertyObject*>(object));
  });
}

void TGridItem::ClearObjects() {
  if (fObjects != nullptr) fObjects->DeleteAll();
}

void TGridItem::SetTarget(TObjectList* selection, TMacDialog* dialog, int16_t classId, bool redraw) {
  // Only template dialogs are served, and only once the list box window exists.
  if (!IsMemberOfClass(dialog, TTemplateDialog::kClassId) || ListWindow() == nullptr) return;
  fDialog = static_cast<TTemplateDialog*>(dialog);
  ClearObjects();
  int16_t rows = 0, columns = 0;
  if (selection != nullptr) {
    selection->EachDo([&](TObject* each) {
      auto* object = dynamic_cast<TPropertyObject*>(each);
      // With fClassFilter set, objects outside classId are skipped. So are objects that have no
      // table for this grid's identifier.
      if (object == nullptr || (fClassFilter && !object->IsMemberClass(classId))) return;
      int16_t r = 0, c = 0, extra = 0;
      if (!object->GetTableSize(fIdentifier, &r, &c, &extra)) return;
      // The table is the smallest one among the objects. For example, tables of 5 by 2 and 3 by 2
      // give 3 rows and 2 columns. With no objects the size is 0 by 0, which empties the list.
      rows = rows == 0 ? r : std::min(rows, r);
      columns = columns == 0 ? c : std::min(columns, c);
      fObjects->InsertLast(object);
    });
  }
  SetTableSize(rows, columns);
  EnsureEditor();
  EnsureUnits();
  EachThing([](TPropertyObject* thing) { thing->SetTableEditing(1); });
  // A repaint happens only when the caller asks for one and fNeedsRedraw is set. The flag is set
  // again afterwards.
  if (fNeedsRedraw && redraw && fControl->GetSafeHwnd() != nullptr)
    platform::InvalidateRect(fControl->GetSafeHwnd(), nullptr, platform::TRUE);
  fNeedsRedraw = 1;
  TMacControl* edit = fEditor->GetControl();
  // Only a visible editor needs any further work here.
  if (edit == nullptr || edit->GetSafeHwnd() == nullptr || !edit->IsWindowVisible()) return;
  TObjectList* edited = fDialog->EditedObjects();
  if (edited == nullptr || edited->GetSize() == 0) {
    edit->ShowWindow(platform::SW_HIDE);
    return;
  }
  fDialog->LoadItemValue(fEditor, true);
  TWindowsDialog* window = DialogWindow();
  const bool active = window != nullptr && platform::GetActiveWindow() == window->GetSafeHwnd();
  // When the dialog is active and the list box has focus, the focus moves into the editor with its
  // text selected. Otherwise the editor is hidden unless it already holds the focus.
  if (active && platform::GetFocus() == fControl->GetSafeHwnd()) {
    edit->SetFocus();
    fEditor->SelectAll();
  } else if (platform::GetFocus() != edit->GetSafeHwnd()) {
    edit->ShowWindow(platform::SW_HIDE);
  }
}

void TGridItem::SetTableSize(int16_t rows, int16_t columns) {
  TDialogBusy busy;
  if (fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return;
  // Without objects the list is emptied first, so the resize below starts from 0 rows.
  if (fObjects == nullptr || fObjects->GetSize() == 0) {
    fControl->SendMessage(platform::LB_RESETCONTENT);
    fRowCount = 0;
  }
  // For example, going from 5 rows to 3 deletes indexes 4 and 3. Going from 5 to 7 inserts entries
  // 5 and 6.
  if (rows < fRowCount) DeleteRows(fRowCount, static_cast<int16_t>(fRowCount - rows));
  else if (rows > fRowCount) InsertRows(fRowCount, static_cast<int16_t>(rows - fRowCount), 1);
  // The row count is read back from the list box rather than computed, so it matches the entries
  // that really exist.
  fRowCount = static_cast<int16_t>(EntryCount(fControl));
  // The column helpers only change the list box's horizontal extent. They leave fColumns
  // unchanged.
  if (columns < fColumns) NarrowColumns(static_cast<int16_t>(fColumns - columns), static_cast<int16_t>(fColumns - columns));
  else if (columns > fColumns) WidenColumns(fColumns, static_cast<int16_t>(columns - fColumns), 1);
  fCurrentColumn = std::min<int16_t>(fCurrentColumn, fColumns);
  // With 0 rows the current row becomes 0.
  fCurrentRow = std::min<int16_t>(fCurrentRow, fRowCount);
}

void TGridItem::DeleteRows(int16_t from, int16_t count) {
  // Deletes from the highest index downward and stops at index 0. This way each index still points
  // at the intended entry.
  for (int32_t index = from - 1; index >= from - count && index >= 0; --index)
    fControl->SendMessage(platform::LB_DELETESTRING, static_cast<platform::WPARAM>(index));
}

void TGridItem::InsertRows(int16_t at, int16_t count, int16_t) {
  for (int32_t index = at; index < at + count; ++index) {
    // Each entry's string is its own list index. Indexes at or past the end are appended.
    const std::string text = std::to_string(index);
    const bool inside = index < EntryCount(fControl);
    fControl->SendMessage(inside ? platform::LB_INSERTSTRING : platform::LB_ADDSTRING,
                          inside ? static_cast<platform::WPARAM>(index) : 0,
                          reinterpret_cast<platform::LPARAM>(text.c_str()));
  }
}

void TGridItem::WidenColumns(int16_t, int16_t added, int16_t) {
  // The extent is the added count halved (integer division) times the client width, so adding 1
  // column gives 0.
  fControl->SendMessage(platform::LB_SETHORIZONTALEXTENT, static_cast<platform::WPARAM>(added / 2 * ClientWidth()));
}

void TGridItem::NarrowColumns(int16_t, int16_t extent) {
  fControl->SendMessage(platform::LB_SETHORIZONTALEXTENT, static_cast<platform::WPARAM>(extent / 2 * ClientWidth()));
}

int16_t TGridItem::BeginCell(uint32_t cell) {
  platform::RECT item;
  // Returns -1 and leaves the current cell unchanged when the row's rectangle cannot be obtained.
  if (!ItemRectOf(fControl, fCurrentRowIndex, &item)) return -1;
  fCurrentRow = RowOf(cell);
  fCurrentColumn = ColumnOf(cell);
  Str255 text;
  GetCellText(cell, text);
  fCellRect = CellRect(item, fCurrentColumn);
  PlaceEditor(fCellRect, text, 1);
  return 0;
}

void TGridItem::RetargetCompanions(uint32_t cellCode, bool load) {
  for (TDialogItem* companion : {fAddVertexItem, fDeleteVertexItem}) {
    if (companion == nullptr) continue;
    // Keeps the companion's low 16 bits and takes the cell's row and column half. For example,
    // 0x0000ABCD with cell 0x80030034 becomes 0x8003ABCD.
    companion->fIdentifier = (companion->fIdentifier & 0xFFFF) | (cellCode & 0xFFFF0000u);
    if (load && fDialog != nullptr) fDialog->LoadItemValue(companion, true);
  }
}

void TGridItem::PlaceEditor(const platform::RECT& rect, const Str255& text, int16_t shown) {
  TDialogBusy busy;
  fEditorShown = shown;
  const uint32_t oldCell = CurrentCell();
  bool report = true;
  TMacControl* edit = fEditor != nullptr ? fEditor->GetControl() : nullptr;
  if (shown && edit != nullptr && edit->GetSafeHwnd() != nullptr) {
    const uint32_t code = CellCode(fListCode, CurrentCell());
    fEditor->fIdentifier = code;
    RetargetCompanions(code, true);
    platform::RECT now;
    // WindowRectInParent gives a width and height, so the target rectangle is compared as width
    // and height too.
    WindowRectInParent(edit->GetSafeHwnd(), &now, fControl->GetSafeHwnd());
    const bool moved = now.left != rect.left || now.top != rect.top || now.right != rect.right - rect.left ||
                       now.bottom != rect.bottom - rect.top;
    if (moved) {
      edit->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, platform::TRUE);
      edit->ShowWindow(platform::SW_SHOW);
      fEditor->SetText(text, true);
      if (fDialog != nullptr) fDialog->LoadItemValue(fEditor, true);
    } else {
      // If the editor already sits over this cell, nothing is moved, the text is not reloaded and
      // no cell change is reported.
      report = false;
    }
    // Focus is taken and the text selected even when the editor did not move.
    if (platform::GetFocus() != edit->GetSafeHwnd()) {
      edit->ShowWindow(platform::SW_SHOW);
      edit->SetFocus();
      fEditor->SelectAll();
    }
  }
  if (report) CurrentCellChanged(oldCell, CurrentCell(), shown);
}

void TGridItem::CurrentCellChanged(uint32_t oldCell, uint32_t newCell, int16_t shown) {
  // Each thing is told the old row with the shown flag. When the cell changed, the new row gets
  // the flag inverted.
  if (fObjects == nullptr || fObjects->GetSize() == 0) return;
  EachThing([&](TPropertyObject* thing) { thing->SetCurrentTableRow(RowOf(oldCell), shown); });
  if (oldCell == newCell) return;
  EachThing([&](TPropertyObject* thing) { thing->SetCurrentTableRow(RowOf(newCell), shown ? 0 : 1); });
}

void TGridItem::ArmEditor(int16_t armed) {
  if (fEditor == nullptr) return;
  // Only a TGridEdit control can be armed.
  if (auto* edit = dynamic_cast<TGridEdit*>(fEditor->GetControl())) edit->SetArmed(armed);
}

void TGridItem::Click(uint32_t, int32_t x, int32_t y) {
  ArmEditor(1);
  if (ListWindow() == nullptr) return;
  const int32_t width = ClientWidth();
  // The boundary matches CellRect's. With a width of 140 and 2 columns, x below 80 picks column 1;
  // anything else picks column fColumns.
  const int16_t column = x < width - (width - width / 7) / fColumns ? 1 : fColumns;
  const int32_t count = EntryCount(fControl);
  int32_t row = 0;
  // If no row but the last contains the point, the loop ends on the last row. The clamp keeps row
  // 0 for an empty list.
  for (; row < count - 1; ++row) {
    platform::RECT item;
    if (ItemRectOf(fControl, row, &item) && x >= item.left && x < item.right && y >= item.top && y < item.bottom) break;
  }
  row = std::clamp<int32_t>(row, 0, std::max<int32_t>(count - 1, 0));
  auto* edit = fEditor != nullptr ? dynamic_cast<TGridEdit*>(fEditor->GetControl()) : nullptr;
  // The click is dropped when the editor is missing or refuses to commit. The editor stays armed
  // either way.
  if (edit == nullptr || !edit->Commit(this, 0)) return;
  fCurrentRowIndex = row;
  fLastClickedRow = static_cast<int16_t>(row);
  fKeyboardColumn = column;
  fControl->SendMessage(platform::LB_SETCURSEL, static_cast<platform::WPARAM>(row));
  // The row is counted from 1 and capped at the entry count.
  if (count > 0) BeginCell(MakeCell(static_cast<int16_t>(std::min(row + 1, count)), column));
}

// With a width of 140 and 2 columns this gives (20 + 140) / 2 = 80, the same boundary CellRect
// uses.
int32_t TGridItem::ColumnSplit() const { return (ClientWidth() / 7 + ClientWidth()) / fColumns; }

void TGridItem::MoveToRow(int32_t rowIndex, int16_t column) {
  if (ListWindow() == nullptr) return;
  TDialogBusy busy;
  // The editor stays disarmed while the selection and the cell change, and is armed again
  // afterwards.
  ArmEditor(0);
  fKeyboardColumn = column;
  fCurrentRowIndex = rowIndex;
  fControl->SendMessage(platform::LB_SETCURSEL, static_cast<platform::WPARAM>(rowIndex));
  BeginCell(MakeCell(static_cast<int16_t>(rowIndex + 1), column));
  ArmEditor(1);
}

void TGridItem::NextCell() {
  // A cell left of the split is in column 1, so the move goes to column 2 of the same row.
  // Otherwise it goes to column 1 of the next row, wrapping from the last row to row 0.
  if (fCellRect.left < ColumnSplit()) return MoveToRow(fCurrentRowIndex, 2);
  MoveToRow(fCurrentRowIndex + 1 >= fRowCount ? 0 : fCurrentRowIndex + 1, 1);
}

void TGridItem::PreviousCell() {
  // Mirrors NextCell: from column 1 of row 0 the move goes to column 2 of the last row.
  if (ColumnSplit() < fCellRect.left) return MoveToRow(fCurrentRowIndex, 1);
  MoveToRow(fCurrentRowIndex <= 0 ? fRowCount - 1 : fCurrentRowIndex - 1, 2);
}

void TGridItem::OtherColumn() { MoveToRow(fCurrentRowIndex, fCellRect.left > ColumnSplit() ? 1 : 2); }

void TGridItem::PreviousRow() {
  MoveToRow(fCurrentRowIndex <= 0 ? fRowCount - 1 : fCurrentRowIndex - 1, fCurrentColumn);
}

void TGridItem::NextRow() { MoveToRow(fCurrentRowIndex + 1 >= fRowCount ? 0 : fCurrentRowIndex + 1, fCurrentColumn); }

void TGridItem::Show(int16_t shown) {
  // A repeated value does nothing. Values other than 0 and 1 are stored without touching the
  // window.
  if (shown == fShown) return;
  fShown = shown;
  if (fControl != nullptr && fControl->GetSafeHwnd() != nullptr && (shown == 0 || shown == 1))
    fControl->ShowWindow(shown == 1 ? platform::SW_SHOW : platform::SW_HIDE);
}

void TGridItem::GrowBy(ZN_CPoint growth) { GrowStoredBounds(growth, true); }

void TGridItem::Resize(int16_t dx, int16_t dy) {
  // Works only for grids that grow horizontally and have a list box.
  if (fControl == nullptr || fControl->GetSafeHwnd() == nullptr || !fGrowsHorizontally) return;
  platform::HWND parent = platform::GetParent(fControl->GetSafeHwnd());
  platform::RECT r;
  WindowRectInParent(fControl->GetSafeHwnd(), &r, parent);
  // Stores the new window width, not the client width.
  fClientWidth = r.right + dx;
  fControl->SetWindowPos(nullptr, 0, 0, r.right + dx, r.bottom + dy,
                         platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE |
                             platform::SWP_FRAMECHANGED);
  const auto shiftRight = [](platform::HWND window, platform::HWND in, int by) {
    if (window == nullptr) return;
    platform::RECT w;
    WindowRectInParent(window, &w, in);
    platform::MoveWindow(window, w.left + by, w.top, w.right, w.bottom, platform::TRUE);
  };
  if (fEditor != nullptr && fEditor->GetControl() != nullptr)
    shiftRight(fEditor->GetControl()->GetSafeHwnd(), fControl->GetSafeHwnd(), dx);
  // For dx 26, the editor moves 26 pixels, kHalfMovingControl 13 and kMostMovingControl 20 (26 /
  // 1.3, truncated).
  shiftRight(platform::GetDlgItem(parent, kHalfMovingControl), parent, dx / 2);
  shiftRight(platform::GetDlgItem(parent, kMostMovingControl), parent, static_cast<int>(dx / 1.3));
  platform::InvalidateRect(fControl->GetSafeHwnd(), nullptr, platform::TRUE);
  fResized = 1;
}

void TGridItem::Activate(int16_t flag) {
  // The things are told the flag before a deactivated grid drops them.
  if (flag && fDialog != nullptr) fDialog->LoadItemValue(this, true);
  EachThing([flag](TPropertyObject* thing) { thing->SetTableEditing(flag); });
  if (!flag) ClearObjects();
}

void TValueGridItem::IValueGridItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  IGridItem(dialog, identifier, cursor);
  // Remembered so the value grid can reach its editor's unit handler.
  fValueEditor = fEditor;
}

void TValueGridItem::EnsureUnits() {
  // Uses the editor's handler, or the application default when the editor has none.
  fUnits = fValueEditor != nullptr ? fValueEditor->GetUnitHandler() : nullptr;
  TGridItem::EnsureUnits();
}

void TValueGridItem::EnsureEditor() {
  TGridItem::EnsureEditor();
  // The base call may have rebuilt the editor, so the pointer is taken again.
  fValueEditor = fEditor;
  if (fDialog != nullptr && DialogWindow() != nullptr)
    fEditor->SetUnitHandler(dynamic_cast<TFieldUnitHandler*>(fDialog->fUnitHandler));
}

void TValueGridItem::GetCellValueText(uint32_t code, Str255& text, int16_t* ok) {
  text = Str255();
  *ok = 0;
  // Objects in the list passed a dynamic_cast in SetTarget, which makes the static_cast below
  // valid.
  if (fValueEditor == nullptr || fObjects == nullptr || fObjects->GetSize() == 0) return;
  bool answered = false, differ = false;
  double common = 0;
  uint32_t commonDimension = 0;
  fObjects->EachDo([&](TObject* each) {
    double value = 0, low = -DBL_MAX, high = DBL_MAX;
    uint32_t dimension = 0x88888888u;
    int16_t editable = 1;
    // Objects that give no value for this code are skipped, and the low and high bounds are not
    // used.
    if (!static_cast<TPropertyObject*>(each)->GetComputedProperty(code, &value, &low, &high, &dimension, &editable))
      return;
    if (!answered) {
      common = value;
      commonDimension = dimension;
    } else if (value != common || dimension != commonDimension) {
      differ = true;
    }
    answered = true;
    if (editable) *ok = 1;
  });
  if (!answered || differ) return;
  if (fUnits != nullptr) fUnits->FormatValue(common, commonDimension, kAllDigits, text);
  else text = DoubleToString(common, kUnconvertedDigits);
}
