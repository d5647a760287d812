/*
 * Tests selection commands that apply an attribute to every selected object and undo it.
 * ValueWorld records each attribute call and also writes the value into the placed object, so the
 * tests can check both the call order and the resulting values. AttributeMenus installs a real
 * menu bar as the menu frame. TMenuAttributeCommand can then read the check mark of its item.
 */
#include <gtest/gtest.h>

#include "Menus.h"
#include "PlacedObjects.h"
#include "TObjectList.h"
#include "TSelectionCommand.h"
#include "TrackerDoubles.h"
#include "platform/menu.h"

using namespace platform;

namespace {

// A menu bar with the attribute items 1151 (checked) and 1152.
struct AttributeMenus : TMenuFrame {
  // Created with the fixture and destroyed in the destructor.
  HMENU bar = CreateMenu();
  AttributeMenus() {
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 1151, "Checked");
    AppendMenu(popup, MF_STRING, 1152, "Plain");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "Attributes");
    CheckMenuItem(bar, 1151, MF_BYCOMMAND | MF_CHECKED);
    // Installed as the frame so commands find this bar; the destructor uninstalls it.
    SetMenuFrame(this);
  }
  ~AttributeMenus() override {
    SetMenuFrame(nullptr);
    DestroyMenu(bar);
  }
  HWND GetWindowHandle() const override { return nullptr; }
  HMENU GetMenuBar() override { return bar; }
  HMENU GetFrameMenu() override { return bar; }
  bool IsChildMaximized() const override { return false; }
  // Destroys the table it is given at once, so no accelerator table is left behind.
  void InstallAccelerators(HACCEL table) override { DestroyAcceleratorTable(table); }
  void PostMessage(UINT, WPARAM, LPARAM) override {}
  void DrawMenuBar() override {}
};

// Applies attribute values to the placed objects' values.
struct ValueWorld : FakeWorld {
  void ApplyAttribute(TLink* object, uint32_t code, int32_t value) override {
    FakeWorld::ApplyAttribute(object, code, value);
    // Also stores the value in the object, so undo can be checked through fValue.
    static_cast<TPlacedObject*>(object)->fValue = value;
  }
};

class SelectionTest : public ::testing::Test {
protected:
  TPlacementWorld model;
  ValueWorld world;
  FakeView view;
  TObjectList selection;
  void SetUp() override {
    world.root = &model;
    view.world = &world;
    selection.IObjectList();
    // Both objects are connected to the model and also listed in the selection.
    selection.InsertLast(model.Add(1, 12));
    selection.InsertLast(model.Add(2, 14));
  }
  void TearDown() override { selection.DeleteAll(); }
  TCommand* Perform(TCommand* command) {
    TCommand* last = nullptr;
    PerformCommandSequence(last, command, nullptr, nullptr);
    return last;
  }
};

}  // namespace

TEST_F(SelectionTest, TextSizeByCommandNumberIsUndoable) {
  struct Case {
    int16_t command;
    int32_t size;
  };
  // Each case pairs a command number with the size the command applies.
  for (const Case& c : {Case{1600, 66}, Case{1650, 50}, Case{1601, 1}}) {
    SCOPED_TRACE(c.command);
    world.calls.clear();
    auto* command = new TTextSizeCommand;
    command->ITextSizeCommand(c.command, &view, &selection);
    EXPECT_EQ(command->fAttribute, FourCC("sizT"));
    TCommand* last = Perform(command);
    ASSERT_EQ(last, command);
    const std::string applied = "Attribute " + std::to_string(c.size);
    // One attribute call per selected object, then a single refresh of the selection display.
    EXPECT_EQ(world.calls, (std::vector<std::string>{applied, applied, "RefreshSelectionDisplay"}));
    EXPECT_EQ(model.Placed(2)->fValue, c.size);
    // Undo restores each object's own earlier value, 12 and 14.
    last->UndoIt();
    EXPECT_EQ(model.Placed(1)->fValue, 12);
    EXPECT_EQ(model.Placed(2)->fValue, 14);
    delete last;
  }
}

TEST_F(SelectionTest, MenuAttributeAppliesTheToggledCheckMark) {
  AttributeMenus menus;
  struct Case {
    int16_t command;
    const char* applied;
  };
  // The applied value is the item's check mark toggled: checked 1151 applies 0, and unchecked 1152
  // applies 1.
  for (const Case& c : {Case{1151, "MenuAttribute 1151 0"}, Case{1152, "MenuAttribute 1152 1"}}) {
    SCOPED_TRACE(c.command);
    world.calls.clear();
    auto* command = new TMenuAttributeCommand;
    command->IMenuAttributeCommand(c.command, &view, &selection);
    // Whatever Perform returns is deleted, whether or not it is null.
    delete Perform(command);
    EXPECT_EQ(world.calls, (std::vector<std::string>{c.applied, c.applied, "RefreshSelectionDisplay"}));
  }
}
