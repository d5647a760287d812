// The grid item: one numeric table of the dialog's targets (a polygon's
// vertices) as an owner-drawn list box, a row per table entry with a
// row-number column and two value columns, edited one cell at a time by a
// cell field whose edit window is moved over the current cell. A cell is
// addressed by its identifier (row in the low 16 bits, 1-based; column 1 or 2
// in the high 16 bits); its cell code is the list code with the upper half
// replaced by the row (low 15 bits) and bit 15 for column 1.
//
// TGridItem shows empty cells; TValueGridItem shows the targets' common
// values in the units of the cell field.
#pragma once

#include "DialogModel.h"
#include "TDialogItem.h"
#include "TFourCC.h"
#include "platform/gdi.h"

class TFieldUnitHandler;
class TGridCellField;
class TMacDialog;
class TObjectList;
class TTemplateDialog;

// The line height of the coordinates bar, shared with the grid's rows (0 until the world sets it).
void SetSharedLineHeight(int16_t height);
int16_t SharedLineHeight();

class TGridItem : public TDialogItem {
  ZN_CLASS_ID(TDialogItem, 539)

public:
  static constexpr uint32_t kDefaultListCode = FourCC("ppLV");
  static constexpr uint32_t kAddVertexCode = FourCC("NS00"), kDeleteVertexCode = FourCC("DL00");
  static constexpr uint32_t kEditorTableCode = FourCC("pptb");
  static constexpr int16_t kColumnCount = 2;
  // The dialog's controls that move with the grid's right edge (by half and by 1/1.3 of the growth).
  static constexpr uint16_t kHalfMovingControl = 326, kMostMovingControl = 327;

  static uint32_t MakeCell(int16_t row, int16_t column) {
    return static_cast<uint16_t>(row) | static_cast<uint32_t>(static_cast<uint16_t>(column)) << 16;
  }
  static int16_t RowOf(uint32_t cell) { return static_cast<int16_t>(cell & 0xFFFF); }
  static int16_t ColumnOf(uint32_t cell) { return static_cast<int16_t>(cell >> 16); }
  // The list code with the cell's row and column in its upper half.
  static uint32_t CellCode(uint32_t listCode, uint32_t cell);

  ~TGridItem() override;
  void IGridItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);

  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void CreateWindow() override;
  void ControlCreated() override;
  void DrawEntire(platform::DRAWITEMSTRUCT* draw) override;
  void DrawFocus(platform::DRAWITEMSTRUCT* draw) override;
  void DrawSelection(platform::DRAWITEMSTRUCT* draw) override;
  void MeasureItem(platform::MEASUREITEMSTRUCT* measure) override;
  void Click(uint32_t flags, int32_t x, int32_t y) override;
  int16_t EraseBackground(const platform::RECT& rect, platform::HDC dc) override;
  void Show(int16_t shown) override;
  void GrowBy(ZN_CPoint growth) override;
  void Resize(int16_t dx, int16_t dy) override;

  // Reserved: what the vertex dialog gives a cell that has no current cell yet; nothing here.
  virtual void SetCellValue(uint32_t /*cell*/, double /*value*/, double /*other*/, int16_t /*flag*/) {}
  virtual void GetCellText(uint32_t cell, Str255& text);
  virtual void EnsureUnits();
  virtual void EnsureEditor();
  virtual void GetCellValueText(uint32_t code, Str255& text, int16_t* ok);
  virtual void DeleteRows(int16_t from, int16_t count);
  virtual void InsertRows(int16_t at, int16_t count, int16_t flag);
  virtual void WidenColumns(int16_t oldCount, int16_t added, int16_t flag);
  virtual void NarrowColumns(int16_t removed, int16_t extent);
  virtual void SetupFont();
  virtual void CurrentCellChanged(uint32_t oldCell, uint32_t newCell, int16_t shown);
  virtual void ClearObjects();

  void SetTarget(TObjectList* selection, TMacDialog* dialog, int16_t classId, bool redraw);
  void SetUnits(TFieldUnitHandler* units);
  void SetListCode(uint32_t code);
  void MarkForRedraw() { fNeedsRedraw = 1; }
  void Activate(int16_t flag);
  void SetTableSize(int16_t rows, int16_t columns);
  // Places the editor over the cell of the current row; -1 when the row's rectangle cannot be read.
  int16_t BeginCell(uint32_t cell);
  void PlaceEditor(const platform::RECT& rect, const Str255& text, int16_t shown);
  void NextCell();
  void PreviousCell();
  void OtherColumn();
  void PreviousRow();
  void NextRow();
  // The editor's focus-loss commit on (1) or off (0) while the grid moves it.
  void ArmEditor(int16_t armed);

  TGridCellField* Editor() const { return fEditor; }
  uint32_t CurrentCell() const { return MakeCell(fCurrentRow, fCurrentColumn); }
  uint32_t ListCode() const { return fListCode; }
  int16_t RowCount() const { return fRowCount; }
  int32_t CurrentRowIndex() const { return fCurrentRowIndex; }
  int16_t KeyboardColumn() const { return fKeyboardColumn; }
  bool NeedsRedraw() const { return fNeedsRedraw != 0; }
  void SetNeedsRedraw(bool on) { fNeedsRedraw = on ? 1 : 0; }
  TObjectList* Objects() const { return fObjects; }
  TFieldUnitHandler* Units() const { return fUnits; }
  // The rectangle of a column's cell (0 the row number) within an entry's rectangle.
  static platform::RECT CellRect(const platform::RECT& item, int16_t column);

protected:
  // Makes a cell field for the list box, bound to the list code and the table.
  void MakeEditor();
  template <class F>
  void EachThing(F&& f);
  TWindowsDialog* DialogWindow() const;
  platform::HWND ListWindow() const;

  TTemplateDialog* fDialog = nullptr;
  TFieldUnitHandler* fUnits = nullptr;
  TObjectList* fObjects = nullptr;
  TGridCellField* fEditor = nullptr;
  // Set when no dialog window took the editor among its items (a grid without a list box).
  bool fEditorOwned = false;
  int16_t fCurrentRow = 1, fCurrentColumn = 1;
  uint32_t fEditorCode = kDefaultListCode;
  uint32_t fListCode = kDefaultListCode;
  int16_t fClassFilter = 0;
  TDialogItem* fAddVertexItem = nullptr;
  TDialogItem* fDeleteVertexItem = nullptr;
  int16_t fNeedsRedraw = 0;
  int32_t fCurrentRowIndex = 0;
  int16_t fRowCount = 0;
  int16_t fColumns = kColumnCount;
  int16_t fResized = 0;
  platform::RECT fCellRect{0, 0, 0, 0};
  int32_t fClientWidth = 0;
  int32_t fDrawingColumn = 1;
  int32_t fRowHeight = 0;
  int32_t fFontHeight = 0;
  platform::HFONT fFont = nullptr;
  platform::LOGFONT fFontDescription;
  int16_t fLastClickedRow = 0, fKeyboardColumn = 1;
  int16_t fEditorShown = 0;

private:
  void RetargetCompanions(uint32_t cellCode, bool load);
  void MoveToRow(int32_t rowIndex, int16_t column);
  int32_t ClientWidth() const;
  int32_t ColumnSplit() const;
  void DrawRowNumber(platform::HDC dc, const platform::RECT& item, int32_t index);
  void DrawValueCell(platform::HDC dc, const platform::RECT& item, int32_t index, int16_t column);
};

class TValueGridItem : public TGridItem {
  ZN_CLASS_ID(TGridItem, 542)

public:
  void IValueGridItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void EnsureUnits() override;
  void EnsureEditor() override;
  // The targets' common value of the cell in the editor's units; empty when they differ in value or dimension.
  void GetCellValueText(uint32_t code, Str255& text, int16_t* ok) override;

  TGridCellField* fValueEditor = nullptr;
};
