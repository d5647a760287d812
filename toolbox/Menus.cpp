/*
 * Drives the platform's menus through the frame installed by SetMenuFrame, which supplies every
 * menu bar lookup. A set-up pass greys all commands, lets the caller's function enable its own,
 * then greys each popup whose items are all disabled. A command with no item keeps its state in a
 * small status table that each pass empties. Dynamic menus 1, 94 and 101 sit at fixed places in
 * the bar and encode their extra items as negative command numbers, and flags record set-up,
 * redraw and change requests.
 */
#include "Menus.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "GetResource.h"
#include "TFourCC.h"
#include "platform/gdi.h"
#include "platform/resource.h"

using namespace platform;

namespace {

// Null until SetMenuFrame, and while null GetMenuBar and GetMainWindowHandle answer null.
TMenuFrame* gFrame = nullptr;

// Commands without a menu item, from one set-up pass to the next.
struct CommandStatus {
  int16_t command;
  int16_t enabled;
};
// Once 99 commands are stored, SetCommandStatus drops further new ones; DisableAllMenuCommands
// empties the table.
constexpr size_t kMaxCommandStatus = 99;
std::vector<CommandStatus> gCommandStatus;

// A bitmap of the check-mark size per mark character, made on first use.
std::array<HBITMAP, 256> gMarkBitmaps{};

// Draws the character in the system font, centred on a white bitmap of the check-mark size: for
// width 13 and a glyph 7 wide, x is (13 - 7) / 2 = 3. The bitmap stays cached until
// InitMarkBitmaps deletes it.
HBITMAP MarkBitmap(unsigned char character) {
  HBITMAP& cached = gMarkBitmaps[character];
  if (cached) return cached;
  const LONG size = GetMenuCheckMarkDimensions();
  const int width = LOWORD(static_cast<uintptr_t>(size)), height = HIWORD(static_cast<uintptr_t>(size));
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  cached = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  HBITMAP old = SelectObject(dc, cached);
  PatBlt(dc, 0, 0, width, height, WHITENESS);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  const char text[1] = {static_cast<char>(character)};
  SIZE extent;
  GetTextExtentPoint32(dc, text, 1, &extent);
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, (width - extent.cx) / 2, (height - extent.cy) / 2, text, 1);
  SelectObject(dc, oldFont);
  SelectObject(dc, old);
  DeleteDC(dc);
  return cached;
}

bool gMenusSetUp = false;
bool gMenuBarRedraw = false;
bool gMenuItemsChanged = false;
int gDynamicSubmenuPosition = 1;  // menu 94: the reference frames' delete popup inside menu 1

struct LoadedBar {
  int16_t mode;
  HMENU menu;
};
// One loaded menu per mode; every mode other than player and debug shell shares the entry kept
// under kShellMode.
std::vector<LoadedBar> gMenuBars;

UINT Plain(int16_t command) { return static_cast<uint16_t>(command) & ~static_cast<UINT>(kCommandVariant); }
UINT Variant(int16_t command) { return Plain(command) | static_cast<UINT>(kCommandVariant); }

bool ItemExists(HMENU bar, UINT id) { return GetMenuState(bar, id, MF_BYCOMMAND) != kNoMenuItem; }
bool ItemEnabled(HMENU bar, UINT id) {
  const UINT state = GetMenuState(bar, id, MF_BYCOMMAND);
  return state != kNoMenuItem && !(state & (MF_GRAYED | MF_DISABLED));
}

// The command's item in the bar: the plain form when it exists, else the variant; 0 when neither.
UINT ItemOfCommand(HMENU bar, int16_t command) {
  if (ItemExists(bar, Plain(command))) return Plain(command);
  if (ItemExists(bar, Variant(command))) return Variant(command);
  return 0;
}

// Commands in these ranges count as enabled regardless of items or stored status; 2012 is outside
// them.
bool AlwaysEnabled(int16_t command) {
  return (command >= 2000 && command <= 2011) || (command >= 2013 && command <= 2999) ||
         (command >= 8241 && command <= 8339);
}

bool KeptEnabled(UINT command) {
  return (command >= 5000 && command <= 5199) || (command >= 3841 && command <= 3855) || command >= 0xF000;
}

// Renames one item in place, keeping its state.
void RenameItem(HMENU bar, UINT id, const char* text) {
  const UINT state = GetMenuState(bar, id, MF_BYCOMMAND);
  if (state == kNoMenuItem) return;
  // Passes the old grey, disabled and check bits back in, since the new flags replace the item's
  // state.
  ModifyMenu(bar, id, MF_BYCOMMAND | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), id, text);
}

// Renames both forms of the command and marks the items changed even when neither form exists.
void RenameCommandIn(HMENU bar, int16_t command, const char* text) {
  if (!bar || !text) return;
  RenameItem(bar, Plain(command), text);
  RenameItem(bar, Variant(command), text);
  SetMenuItemsChanged();
}

// Replaces the popup at a position of a menu; a failed replacement destroys the popup.
void ReplacePopup(HMENU menu, int position, HMENU popup, const char* title) {
  // An empty popup goes in greyed. On success the menu owns the popup; on failure it is destroyed,
  // so the caller must not use it afterwards.
  const UINT greyed = GetMenuItemCount(popup) == 0 ? MF_GRAYED : MF_ENABLED;
  if (!menu || !ModifyMenu(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP | greyed,
                           reinterpret_cast<UINT_PTR>(popup), title))
    DestroyMenu(popup);
  SetMenuItemsChanged();
}

}  // namespace

void SetMenuFrame(TMenuFrame* frame) { gFrame = frame; }
TMenuFrame* GetMainWindow() { return gFrame; }
HWND GetMainWindowHandle() { return gFrame ? gFrame->GetWindowHandle() : nullptr; }
bool HasMainWindow() { return gFrame != nullptr; }
HWND GetMenuBarWindow() { return GetMainWindowHandle(); }
HMENU GetMenuBar() { return gFrame ? gFrame->GetMenuBar() : nullptr; }

// Shifts by one while a child is maximized, index 3 becoming position 4, unless the rebuild switch
// is on and the activation switch off.
int MenuIndexToPosition(int index) {
  if (!gFrame || !gFrame->IsChildMaximized()) return index;
  if (gFrame->MenuRebuildSwitch() && !gFrame->MDIActivationSwitch()) return index;
  return index + 1;
}

HMENU GetMenuHandle(int index) { return GetSubMenu(GetMenuBar(), MenuIndexToPosition(index)); }

// A menu is loaded once per mode and reused; a failed load is not cached, and the install message
// then carries null. The bar changes only when the frame handles the posted message.
void SwitchMenuBar(int16_t mode) {
  if (!gFrame) return;
  const char* menuName = "PLAYERMODE";
  const char* keys = "SHELL";
  int16_t kept = mode;
  if (mode == kPlayerMode) {
    keys = "PLAYER";
  } else if (mode == kDebugShellMode) {
    menuName = "DEBUGSHELL";
  } else {
    menuName = nullptr;  // menu 20000
    kept = kShellMode;
  }
  auto loaded = std::find_if(gMenuBars.begin(), gMenuBars.end(), [&](const LoadedBar& b) { return b.mode == kept; });
  HMENU menu = nullptr;
  if (loaded != gMenuBars.end()) {
    menu = loaded->menu;
  } else {
    menu = LoadMenu(GetResourceLibrary2(), menuName ? menuName : MAKEINTRESOURCE(20000));
    if (menu) gMenuBars.push_back({kept, menu});
  }
  if (HACCEL table = LoadAccelerators(GetResourceLibrary2(), keys)) gFrame->InstallAccelerators(table);
  gFrame->PostMessage(kInstallMenuBarMessage, 0, reinterpret_cast<LPARAM>(menu));
}

HMENU LoadMenuByName(const char* name) { return LoadMenu(GetResourceLibrary2(), name); }

int CountMenuItems(HMENU menu) { return menu ? GetMenuItemCount(menu) : 0; }

void FreeMenuBars() {
  for (const LoadedBar& b : gMenuBars) DestroyMenu(b.menu);
  gMenuBars.clear();
}

// Greying comes first so the function only needs to enable its commands, and popups are
// re-evaluated after it has run.
void SetupTheMenus(MenuSetupFunction function, void* data) {
  DisableAllMenuCommands();
  if (function) function(data);
  UpdateMenuBarEnabling();
  SetMenusSetUp();
}

// A nested walk's answer is dropped, so a stop inside a popup ends only that popup and the outer
// walk continues.
int ForEachMenuItem(HMENU menu, int count, MenuItemFunction function, void* data) {
  for (int position = 0; position < count; ++position) {
    if (HMENU popup = GetSubMenu(menu, position)) {
      ForEachMenuItem(popup, GetMenuItemCount(popup), function, data);
    } else if (function(menu, position, data) == 1) {
      return position;
    }
  }
  return -1;
}

// Items whose id is 0 are skipped, and the callback always answers 0 so the whole bar is walked.
void DisableAllMenuCommands() {
  gCommandStatus.clear();
  HMENU bar = GetMenuBar();
  if (!bar) return;
  ForEachMenuItem(bar, GetMenuItemCount(bar), [](HMENU menu, int position, void*) {
    const UINT id = GetMenuItemID(menu, position);
    if (id != 0 && !KeptEnabled(id)) EnableMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_GRAYED);
    return 0;
  }, nullptr);
}

// An empty menu answers true; so does one holding only a separator and a greyed item, and its
// parent then greys the popup.
bool UpdateSubmenuEnabling(HMENU menu, int count) {
  bool allDisabled = true;
  for (int position = 0; position < count; ++position) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
    bool disabled = true;
    if (HMENU popup = GetSubMenu(menu, position)) {
      disabled = UpdateSubmenuEnabling(popup, GetMenuItemCount(popup));
      EnableMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION | (disabled ? MF_GRAYED : MF_ENABLED));
    } else if (state != kNoMenuItem && !(state & MF_SEPARATOR)) {
      // Separators can never be chosen, so they count as disabled.
      disabled = state & (MF_GRAYED | MF_DISABLED);
    }
    allDisabled = allDisabled && disabled;
  }
  return allDisabled;
}

// Only the bar's popups are re-evaluated; plain items on the bar itself keep their state.
void UpdateMenuBarEnabling() {
  HMENU bar = GetMenuBar();
  for (int position = 0; position < GetMenuItemCount(bar); ++position)
    if (HMENU popup = GetSubMenu(bar, position)) {
      const bool disabled = UpdateSubmenuEnabling(popup, GetMenuItemCount(popup));
      EnableMenuItem(bar, static_cast<UINT>(position), MF_BYPOSITION | (disabled ? MF_GRAYED : MF_ENABLED));
    }
}

// EnableMenuItem answers kNoMenuItem for a missing id; when the plain form exists the variant is
// not touched, and the status table is used only when neither form is found.
void EnableCommand(int16_t command, bool enable) {
  const UINT flags = MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED);
  HMENU bar = GetMenuBar();
  if (EnableMenuItem(bar, Plain(command), flags) != kNoMenuItem) return;
  if (EnableMenuItem(bar, Variant(command), flags) != kNoMenuItem) return;
  SetCommandStatus(command, enable);
}

// With no item the check state has nowhere to go and only the enable state is stored.
void EnableCheckCommand(int16_t command, bool enable, bool check) {
  HMENU bar = GetMenuBar();
  const UINT item = ItemOfCommand(bar, command);
  if (!item) {
    SetCommandStatus(command, enable);
    return;
  }
  CheckMenuItem(bar, item, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
  EnableMenuItem(bar, item, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

// Checked in order: the fixed ranges, then the stored status, then whether either form of the item
// is enabled.
bool IsCommandEnabled(int16_t command) {
  if (AlwaysEnabled(command)) return true;
  if (const int status = FindCommandStatus(command); status >= 0) return status == 1;
  HMENU bar = GetMenuBar();
  return ItemEnabled(bar, Plain(command)) || ItemEnabled(bar, Variant(command));
}

void SetCommandStatus(int16_t command, bool enabled) {
  for (CommandStatus& s : gCommandStatus)
    if (s.command == command) {
      s.enabled = enabled;
      return;
    }
  if (gCommandStatus.size() < kMaxCommandStatus) gCommandStatus.push_back({command, static_cast<int16_t>(enabled)});
}

int FindCommandStatus(int16_t command) {
  for (const CommandStatus& s : gCommandStatus)
    if (s.command == command) return s.enabled ? 1 : 0;
  return -1;
}

void SetCommandName(int16_t command, const char* text) { RenameCommandIn(GetMenuBar(), command, text); }

void SetFrameCommandName(int16_t command, const char* text) {
  RenameCommandIn(gFrame ? gFrame->GetFrameMenu() : nullptr, command, text);
}

// The string id is base plus index as 16 bits: base 1000 and index 3 load string 1003. A string
// that fails to load leaves the name unchanged, and text is limited to 63 characters.
void SetCommandNameFromTable(int16_t command, int16_t base, int16_t index) {
  char text[64];
  if (LoadString(GetResourceLibrary1(), static_cast<UINT>(static_cast<uint16_t>(base + index)), text, sizeof text) > 0)
    SetCommandName(command, text);
}

void SetToggleCommandName(int16_t command, int16_t base, int16_t first, int16_t second, bool flag) {
  SetCommandNameFromTable(command, base, flag ? second : first);
}

// Reads only the check state, so an item showing a character bitmap answers kNoMark unless also
// checked.
int16_t GetItemMark(int16_t command) {
  HMENU bar = GetMenuBar();
  const UINT item = ItemOfCommand(bar, command);
  return item && (GetMenuState(bar, item, MF_BYCOMMAND) & MF_CHECKED) ? kCheckMark : kNoMark;
}

// Any character other than the two constants installs its bitmap for both states and leaves the
// check state alone; the two constants remove bitmaps and set or clear the check.
void SetItemMark(int16_t command, int16_t character) {
  HMENU bar = GetMenuBar();
  const UINT item = ItemOfCommand(bar, command);
  if (!item) return;
  if (character != kCheckMark && character != kNoMark) {
    HBITMAP mark = MarkBitmap(static_cast<unsigned char>(character));
    SetMenuItemBitmaps(bar, item, MF_BYCOMMAND, mark, mark);
    return;
  }
  SetMenuItemBitmaps(bar, item, MF_BYCOMMAND, nullptr, nullptr);
  CheckMenuItem(bar, item, MF_BYCOMMAND | (character == kNoMark ? MF_UNCHECKED : MF_CHECKED));
}

// Items are numbered from 1, positions from 0.
void DisableItem(int16_t menu, int16_t item) {
  EnableMenuItem(GetDynamicMenu(menu), static_cast<UINT>(item - 1), MF_BYPOSITION | MF_GRAYED);
}

void EnableItem(int16_t menu, int16_t item) {
  EnableMenuItem(GetDynamicMenu(menu), static_cast<UINT>(item - 1), MF_BYPOSITION | MF_ENABLED);
}

void AppendCommandItem(int16_t menu, const char* text, int16_t command) {
  if (!text) return;
  HMENU target = nullptr;
  std::string label = text;
  // In menu 1 the label gets a backspace after the text; when the low byte of command - 1 is a
  // digit, Ctrl+ and that digit follow. Command 0x2032 gives 0x2031, low byte '1', so the label
  // ends in a backspace and Ctrl+1.
  if (menu == 1) {
    target = GetDynamicMenu(1);
    const int previous = command - 1;
    const char key = static_cast<char>(previous & 0xFF);
    char buffer[300];
    if (key >= '0' && key <= '9')
      std::snprintf(buffer, sizeof buffer, "%s\bCtrl+%c", text, static_cast<char>(previous & ~0x2000));
    else
      std::snprintf(buffer, sizeof buffer, "%s\b", text);
    label = buffer;
  } else if (menu == 94) {
    target = GetDynamicMenu(94);
  } else {
    target = GetMenuHandle(menu);
  }
  AppendMenu(target, MF_STRING, static_cast<uint16_t>(command), label.c_str());
  SetMenuItemsChanged();
}

void SetMenuBarPopup(HMENU popup, int index, const char* title) {
  ReplacePopup(GetMenuBar(), MenuIndexToPosition(index), popup, title);
}

void SetSubmenuPopup(HMENU popup, int menuIndex, int position, const char* title) {
  ReplacePopup(GetMenuHandle(menuIndex), position, popup, title);
}

// The fixed tables map 1-based items and answer 0 outside them. In menus 1, 94 and 101 an item
// past the first dynamic one becomes negative: menu 101 item 14 gives -(101 << 8 | 14) = -25870.
// Other menus answer the item without the variant bit.
int16_t CommandFromMenuItem(int16_t menu, int16_t item) {
  static constexpr int16_t kMenu5[] = {1401, 1402, 1404, 1408, 1416, 1400};
  static constexpr int16_t kMenu6[] = {1599, 1501, 1502, 1504, 1508, 1516, 1532, 1500};
  static constexpr int16_t kMenu55[] = {1801, 1802, 1803};
  auto fromTable = [item](const auto& table) -> int16_t {
    return item >= 1 && static_cast<size_t>(item) <= std::size(table) ? table[item - 1] : 0;
  };
  switch (menu) {
    case 5: return fromTable(kMenu5);
    case 6: return fromTable(kMenu6);
    case 55: return fromTable(kMenu55);
    case 1:
    case 94:
    case 101:
      if (item > FirstDynamicItem(menu)) return static_cast<int16_t>(-(((menu & 0x7F) << 8) | (item & 0xFF)));
      return item;
    default: return static_cast<int16_t>(item & ~kCommandVariant);
  }
}

// Reverses that encoding: -25870 splits into menu 101 and item 14. Positive commands answer menu
// 0; zero also ends as menu 0, item 0.
void SplitCommandNumber(int16_t command, int16_t& menu, int16_t& item) {
  if (command > 0) {
    menu = 0;
    item = command;
    return;
  }
  const int n = -command;
  menu = static_cast<int16_t>((n >> 8) & 0x7F);
  item = static_cast<int16_t>(n & 0xFF);
}

void CommandToMenuItem(int16_t command, int16_t& menu, int16_t& item) { SplitCommandNumber(command, menu, item); }

void SetDynamicSubmenuPosition(int position) { gDynamicSubmenuPosition = position; }

// Menus 1 and 101 are bar indexes, so they follow MenuIndexToPosition's shift; 94 is the popup at
// gDynamicSubmenuPosition inside menu 1's menu.
HMENU GetDynamicMenu(int16_t menu) {
  switch (menu) {
    case 1: return GetMenuHandle(3);
    case 94: return GetSubMenu(GetMenuHandle(3), gDynamicSubmenuPosition);
    case 101: return GetMenuHandle(0);
    default: return nullptr;
  }
}

// With the default submenu position 1, menu 1's dynamic items start at 3; -1 marks a menu with
// none.
int FirstDynamicItem(int16_t menu) {
  switch (menu) {
    case 1: return gDynamicSubmenuPosition + 2;
    case 94: return 0;
    case 101: return 12;
    default: return -1;
  }
}

// Deletes at position first until only first items remain: 15 items with first 12 take three
// deletions.
void DeleteDynamicItems(int16_t menu) {
  HMENU handle = GetDynamicMenu(menu);
  const int first = FirstDynamicItem(menu);
  if (!handle || first < 0) return;
  while (GetMenuItemCount(handle) > first) DeleteMenu(handle, static_cast<UINT>(first), MF_BYPOSITION);
  SetMenuItemsChanged();
}

void InvalidateMenus() { gMenusSetUp = false; }
bool MenusNeedSetup() { return !gMenusSetUp; }
void SetMenusSetUp() { gMenusSetUp = true; }
void RequestMenuBarRedraw() { gMenuBarRedraw = true; }
bool MenuBarNeedsRedraw() { return gMenuBarRedraw; }
// The flag clears even when no frame exists to draw.
void RedrawMenuBar() {
  if (gFrame) gFrame->DrawMenuBar();
  gMenuBarRedraw = false;
}
void SetMenuItemsChanged() { gMenuItemsChanged = true; }
bool MenuItemsChanged() { return gMenuItemsChanged; }
void ClearMenuItemsChanged() { gMenuItemsChanged = false; }

void InitMarkBitmaps() {
  for (HBITMAP& b : gMarkBitmaps) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
}

// Command 0 skips the resource. Of the item's text, the first & is removed and the first backspace
// becomes a space, so &Open, a backspace and Ctrl+O read as Open Ctrl+O; PosCString answering 0
// means not found.
void GetCmdName(int16_t command, Str255& destination) {
  if (command != 0 && GetCStringResource(FourCC("CmdN"), command, destination)) return;
  // At most 154 characters of the item's text; an item with the command in
  // its menu-bar form (0x4000 added) serves when the first has no text.
  char item[155] = "";
  const platform::HMENU bar = GetMenuBar();
  const auto id = static_cast<platform::UINT>(static_cast<uint16_t>(command));
  if (platform::GetMenuString(bar, id, item, sizeof item, platform::MF_BYCOMMAND) == 0) {
    platform::GetMenuString(bar, id + 0x4000, item, sizeof item, platform::MF_BYCOMMAND);
  }
  Str255 text = Str255::FromCString(item);
  const int ampersand = text.PosCString("&", 1);
  if (ampersand != 0) text.Delete(ampersand, 1);
  const int backspace = text.PosCString("\b", 1);
  if (backspace != 0) *text.CharPtr(backspace) = ' ';
  destination = text;
}
