// The grid item of the vertex table dialog and its cell editor: rows by the
// targets' tables, cell values and codes, drawing, navigation with wrap-around,
// the keys of the cell editor, and the dialog's coordinate lists.
#include <gtest/gtest.h>

#include <memory>

#include "DialogDoubles.h"
#include "DialogFixtures.h"
#include "DialogFlags.h"
#include "FieldDoubles.h"
#include "ShellDoubles.h"
#include "TGridCellField.h"
#include "TGridEdit.h"
#include "TGridItem.h"
#include "TMacControl.h"
#include "TVertexTableDialog.h"
#include "platform/keyboard.h"
#include "platform/keystate.h"
#include "tests/platform/Canvas.h"

namespace {

constexpr int16_t kVertexDialog = 10200;
constexpr uint32_t kTable = FourCC("pptb");
constexpr uint32_t kListStyle = 0x50010000 | platform::LBS_OWNERDRAWFIXED | platform::LBS_NOTIFY;

uint32_t CodeOf(int16_t row, int16_t column) { return TGridItem::CellCode(FourCC("ppLV"), TGridItem::MakeCell(row, column)); }

std::vector<uint8_t> VertexItems() {
  FltrBytes f;
  f.Entry(32, "mpSH").Record(101, 0x50010004, 4, 4, 40, 14, "Shape").Layout(0);
  f.Entry(32, "mpWO").Record(102, 0x50010004, 44, 4, 80, 14, "World").Layout(0);
  f.Entry(32, "mpSE").Record(103, 0x50010004, 84, 4, 120, 14, "Shape,edit").Layout(0);
  f.Entry(64, "pptb").Record(300, kListStyle, 4, 20, 100, 90, "").Layout(1);
  return f.Bytes();
}

// The dialog's group table: its own items apply to the drawn things (so the cell field loads from them).
platform::ResourceEntry ThingGroupTable() {
  FltrBytes table;
  table.Short(0).Short(1).Long(static_cast<int32_t>(kCodeThing)).Short(kVertexDialog).Short(1);
  return CodeResource("l)(a", kVertexDialog, table.Body());
}

class GridTest : public ::testing::Test {
protected:
  void SetUp() override { EnsureEditClass(); }
  void Open(std::initializer_list<TObject*> objects) {
    fObjects.reset(ListOf(objects));
    OpenFor(fObjects.get());
  }
  // The dialog comes from the factory as a palette: already made, hidden.
  void OpenFor(TObjectList* objects) {
    fDialog = static_cast<TVertexTableDialog*>(MakeTemplateWindowObject(kVertexDialog, nullptr));
    fDialog->SetEditedObjects(objects, nullptr, nullptr, 1);
    fDialog->RealWindow()->ShowWindow(platform::SW_SHOW);
    while (GetMacApplication()->PerformNextCommand()) {
    }
  }
  void TearDown() override {
    if (fDialog != nullptr) platform::DestroyWindow(fDialog->GetWindowHandle());
  }
  TGridItem& Grid() { return *static_cast<TGridItem*>(fDialog->FindItem(kTable)); }
  TGridEdit& Edit() { return *static_cast<TGridEdit*>(Grid().Editor()->GetControl()); }
  int32_t Entries() { return static_cast<int32_t>(Grid().GetControl()->SendMessage(platform::LB_GETCOUNT)); }
  std::string CellText(int16_t row, int16_t column) {
    Str255 text;
    Grid().GetCellText(TGridItem::MakeCell(row, column), text);
    return text.Text();
  }
  // A target with a table of `rows` rows whose cells hold row * 10 + column.
  // The targets outlive the dialog, which is destroyed after each test.
  FakeThing* Polygon(int16_t rows) {
    fThings.push_back(std::make_unique<FakeThing>());
    FakeThing* thing = fThings.back().get();
    thing->tables[kTable] = rows;
    for (int16_t r = 1; r <= rows; ++r)
      for (int16_t c = 1; c <= 2; ++c) thing->numbers[CodeOf(r, c)] = r * 10 + c;
    return thing;
  }

  std::vector<std::unique_ptr<FakeThing>> fThings;

  RecordingApp app;
  RecordingPropertyCommands commands;
  TestClasses classes;
  NumberTextEvaluator evaluator;
  ProgramResources resources{DialogResources(kVertexDialog, VertexItems(), {ThingGroupTable()})};
  std::unique_ptr<TObjectList> fObjects;
  TVertexTableDialog* fDialog = nullptr;
};

TEST(GridCells, TheCellCodeCarriesTheRowAndTheFirstColumnFlag) {
  const uint32_t code = TGridItem::CellCode(FourCC("ppLV"), TGridItem::MakeCell(5, 1));
  EXPECT_EQ(code & 0xFFFF, FourCC("ppLV") & 0xFFFF);  // "pp" stays
  EXPECT_EQ(code >> 16, 0x8005u);
  EXPECT_EQ(TGridItem::CellCode(FourCC("ppLV"), TGridItem::MakeCell(5, 2)) >> 16, 5u);
}

TEST(GridCells, AnAttachedGridHasNoListAndIgnoresEverything) {
  EnsureEditClass();
  FltrBytes f;
  f.Entry(64, "pptb", 1, 1).Layout(1);
  ItemsDialog dialog(f.Bytes());
  ASSERT_EQ(dialog.Count(), 1);
  auto& grid = *static_cast<TGridItem*>(dialog.At(1));
  EXPECT_EQ(grid.GetControl(), nullptr);
  grid.Click(0, 5, 5);
  grid.NextCell();
  grid.SetTableSize(3, 2);
  EXPECT_EQ(grid.RowCount(), 0);
}

TEST_F(GridTest, RowsAreTheSmallestTableWhereACountOfZeroIsReplaced) {
  const std::vector<std::pair<std::vector<int16_t>, int32_t>> cases = {
      {{5, 3}, 3}, {{0, 5, 3}, 3}, {{5, 0}, 0}, {{5, 0, 3}, 3}};
  std::vector<FakeThing*> things;
  std::vector<std::unique_ptr<TObjectList>> lists;
  Open({});
  for (const auto& [rows, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(rows));
    lists.emplace_back(NewEmptyObjectList());
    for (int16_t r : rows) {
      things.push_back(Polygon(r));
      lists.back()->InsertLast(things.back());
    }
    Grid().SetTarget(lists.back().get(), fDialog, 0, true);
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(Grid().RowCount(), expected);
    EXPECT_EQ(things.back()->editing, 1);
  }
  // No target with a table: the list is emptied.
  ObjectA plain;
  lists.emplace_back(ListOf({&plain}));
  Grid().SetTarget(lists.back().get(), fDialog, 0, true);
  EXPECT_EQ(Entries(), 0);
  Grid().ClearObjects();
}

TEST_F(GridTest, CellsShowTheCommonValueOfTheTargets) {
  auto a = Polygon(3), b = Polygon(3);
  b->numbers[CodeOf(2, 1)] = 99;
  Open({a, b});
  EXPECT_EQ(CellText(1, 2), "12");  // no unit handler: unconverted
  EXPECT_EQ(CellText(2, 1), "");
  FakeUnits units;
  units.units[0] = {0.01, "cm"};
  Grid().Editor()->SetUnitHandler(&units);
  Grid().EnsureUnits();
  EXPECT_EQ(CellText(3, 1), "3100");
  // The same number in two dimensions is no common value.
  b->numberDimension = 0x01000000;
  EXPECT_EQ(CellText(1, 2), "");
}

TEST_F(GridTest, AValueTooWideForItsCellIsCutToTheCellWidth) {
  auto a = Polygon(1);
  a->numbers[CodeOf(1, 2)] = 1.2345678e17;
  Open({a});
  const platform::Canvas canvas(120, 20);
  const platform::HDC dc = canvas.dc;
  platform::DRAWITEMSTRUCT draw;
  draw.itemID = 0;
  draw.itemAction = platform::ODA_DRAWENTIRE;
  draw.hDC = dc;
  draw.rcItem = platform::RECT{0, 0, 70, 18};
  Grid().DrawEntire(&draw);
  // Column 2 is (42, 0, 70, 17); its text starts at 44 and must end by 70.
  int beyond = 0, inside = 0;
  for (int y = 0; y < 18; ++y) {
    for (int x = 72; x < 120; ++x) beyond += platform::GetPixel(dc, x, y) != platform::RGB(255, 255, 255);
    for (int x = 46; x < 68; ++x) inside += platform::GetPixel(dc, x, y) == platform::RGB(0, 0, 0);
  }
  EXPECT_EQ(beyond, 0);
  EXPECT_GT(inside, 0);
}

TEST_F(GridTest, MovesWrapAroundTheTable) {
  auto a = Polygon(3);
  Open({a});
  TGridItem& grid = Grid();
  grid.Click(0, 5, 200);  // below the last row: the last row, column 1
  EXPECT_EQ(grid.CurrentRowIndex(), 2);
  EXPECT_EQ(grid.CurrentCell(), TGridItem::MakeCell(3, 1));
  const std::vector<std::pair<void (TGridItem::*)(), uint32_t>> moves = {
      {&TGridItem::NextCell, TGridItem::MakeCell(3, 2)},     {&TGridItem::NextCell, TGridItem::MakeCell(1, 1)},
      {&TGridItem::PreviousCell, TGridItem::MakeCell(3, 2)}, {&TGridItem::PreviousCell, TGridItem::MakeCell(3, 1)},
      {&TGridItem::NextRow, TGridItem::MakeCell(1, 1)},      {&TGridItem::PreviousRow, TGridItem::MakeCell(3, 1)},
      {&TGridItem::OtherColumn, TGridItem::MakeCell(3, 2)},  {&TGridItem::PreviousRow, TGridItem::MakeCell(2, 2)}};
  for (const auto& [move, cell] : moves) {
    (grid.*move)();
    EXPECT_EQ(grid.CurrentCell(), cell);
  }
  // The cell field is bound to the current cell, and the polygon was told its rows.
  EXPECT_EQ(grid.Editor()->fIdentifier, CodeOf(2, 2));
  EXPECT_FALSE(a->rows.empty());
}

TEST_F(GridTest, TheEditorsKeysCommitAndMove) {
  auto a = Polygon(3);
  Open({a});
  TGridItem& grid = Grid();
  grid.Click(0, 5, 1);
  ASSERT_EQ(grid.CurrentCell(), TGridItem::MakeCell(1, 1));
  TGridEdit& edit = Edit();
  // Return released without the default command does nothing more.
  gDefaultCommandSeen = 0;
  edit.SendMessage(platform::WM_KEYUP, platform::VK_RETURN);
  EXPECT_EQ(grid.CurrentCell(), TGridItem::MakeCell(1, 1));
  gDefaultCommandSeen = 1;
  edit.SendMessage(platform::WM_KEYUP, platform::VK_RETURN);
  EXPECT_EQ(grid.CurrentCell(), TGridItem::MakeCell(1, 2));
  platform::NoteKeyState(platform::VK_SHIFT, true);
  edit.SendMessage(platform::WM_KEYUP, platform::VK_RETURN);
  platform::NoteKeyState(platform::VK_SHIFT, false);
  EXPECT_EQ(grid.CurrentCell(), TGridItem::MakeCell(1, 1));
  gDefaultCommandSeen = 0;
  edit.SendMessage(platform::WM_KEYDOWN, platform::VK_UP);
  EXPECT_EQ(grid.CurrentCell(), TGridItem::MakeCell(3, 1));
  edit.SendMessage(platform::WM_KEYDOWN, platform::VK_DOWN);
  EXPECT_EQ(grid.CurrentCell(), TGridItem::MakeCell(1, 1));
  // Left with the whole text selected goes to the other column; with the caret inside, it stays.
  edit.SetWindowText("11");
  edit.SendMessage(platform::EM_SETSEL, 0, 2);
  edit.SendMessage(platform::WM_KEYDOWN, platform::VK_LEFT);
  EXPECT_EQ(grid.CurrentCell(), TGridItem::MakeCell(1, 2));
  EXPECT_EQ(edit.GetWindowText(), "12");  // the new cell's value
  edit.SendMessage(platform::EM_SETSEL, 1, 1);
  edit.SendMessage(platform::WM_KEYDOWN, platform::VK_LEFT);
  EXPECT_EQ(grid.CurrentCell(), TGridItem::MakeCell(1, 2));
}

TEST_F(GridTest, AnInvalidNumberStaysInItsCellWithOneAlert) {
  auto a = Polygon(3);
  Open({a});
  Grid().Click(0, 5, 1);
  AlertCounter alerts;
  Edit().SetWindowText("t*2");
  Edit().SendMessage(platform::WM_KEYDOWN, platform::VK_TAB);
  EXPECT_EQ(alerts.count, 1);
  EXPECT_EQ(Grid().CurrentCell(), TGridItem::MakeCell(1, 1));
  // A single blank is accepted as it stands.
  Edit().SetWindowText(" ");
  EXPECT_EQ(Grid().Editor()->Validate(), kEntryOK);
}

TEST_F(GridTest, AnInvalidCellKeepsTheModeAndTheListCode) {
  auto a = Polygon(3);
  Open({a});
  Grid().Click(0, 5, 1);
  AlertCounter alerts;
  Edit().SetWindowText("t*2");
  fDialog->fCurrentItem = Grid().Editor();
  TDialogItem* shapeEdit = fDialog->FindItem(FourCC("mpSE"));
  shapeEdit->fValue = 1;
  fDialog->DoItemHit(shapeEdit);
  EXPECT_EQ(fDialog->Mode(), 1);
  EXPECT_EQ(Grid().ListCode(), FourCC("ppLV"));
  EXPECT_EQ(alerts.count, 1);
  // A valid entry lets the mode change and the grid show the other list.
  Edit().SetWindowText("5");
  fDialog->DoItemHit(shapeEdit);
  EXPECT_EQ(fDialog->Mode(), 2);
  EXPECT_EQ(Grid().ListCode(), FourCC("lpLV"));
}

TEST_F(GridTest, TheChoicesAreDisabledWithoutATarget) {
  Open({});
  EXPECT_NE(Grid().Editor()->GetDialogWindow(), nullptr);
  EXPECT_EQ(Grid().GetControl()->GetParent()->GetSafeHwnd(), fDialog->GetWindowHandle());
  for (const char* code : {"mpSH", "mpWO", "mpSE"}) {
    TDialogItem* choice = fDialog->FindItem(StrToFourCC(code));
    fDialog->LoadItemValue(choice, true);
    EXPECT_EQ(choice->IsEnabled(), 0);
  }
  EXPECT_EQ(fDialog->FindItem(FourCC("mpWO"))->fValue, 1);
  EXPECT_EQ(Entries(), 0);
}

}  // namespace
