// Macintosh-style menus over the platform's menus: commands are 16-bit
// numbers, menus are set up on demand by a pass over the handler chain, and
// commands without a menu item keep their state in a small status table.
#pragma once

#include <cstdint>

#include "PString.h"
#include "platform/menu.h"

// Every command may also appear as its variant, the number with this bit set.
inline constexpr int16_t kCommandVariant = 0x4000;
// The message that asks the main frame to install a menu bar (lParam: the menu).
inline constexpr platform::UINT kInstallMenuBarMessage = 2024;
inline constexpr int16_t kCheckMark = 102, kNoMark = 32;
// Menu-bar modes of SwitchMenuBar.
inline constexpr int16_t kPlayerMode = 1000, kShellMode = 17384, kDebugShellMode = 17385;

// The main window as the menus see it; the application shell installs it.
class TMenuFrame {
public:
  virtual ~TMenuFrame() = default;
  // The active in-place frame when one is active, else the main frame.
  virtual platform::HWND GetWindowHandle() const = 0;
  // The menu bar of that window (the in-place frame's when it is active).
  virtual platform::HMENU GetMenuBar() = 0;
  // The main frame's own menu bar.
  virtual platform::HMENU GetFrameMenu() = 0;
  virtual bool IsChildMaximized() const = 0;
  // The two switches of the shell: menu rebuilding and MDI activation.
  virtual bool MenuRebuildSwitch() const { return false; }
  virtual bool MDIActivationSwitch() const { return false; }
  // Takes over the table.
  virtual void InstallAccelerators(platform::HACCEL table) = 0;
  virtual void PostMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) = 0;
  virtual void DrawMenuBar() = 0;
};

void SetMenuFrame(TMenuFrame* frame);
TMenuFrame* GetMainWindow();
platform::HWND GetMainWindowHandle();
bool HasMainWindow();
platform::HWND GetMenuBarWindow();
platform::HMENU GetMenuBar();

int MenuIndexToPosition(int index);
platform::HMENU GetMenuHandle(int index);
void SwitchMenuBar(int16_t mode);
platform::HMENU LoadMenuByName(const char* name);
int CountMenuItems(platform::HMENU menu);
// Destroys the menu bars loaded so far (at exit).
void FreeMenuBars();

// The set-up pass.
using MenuSetupFunction = void (*)(void* data);
void SetupTheMenus(MenuSetupFunction function, void* data);
void DisableAllMenuCommands();
// Visits every plain item of the menu and its popups, depth first; a call
// answering 1 stops the walk of that menu, which then answers the item's
// position. -1 when the walk ran to the end.
using MenuItemFunction = int (*)(platform::HMENU menu, int position, void* data);
int ForEachMenuItem(platform::HMENU menu, int count, MenuItemFunction function, void* data);
void UpdateMenuBarEnabling();
// Answers whether every item of the menu is disabled; greys or enables its popups to match.
bool UpdateSubmenuEnabling(platform::HMENU menu, int count);

// Commands.
void EnableCommand(int16_t command, bool enable);
void EnableCheckCommand(int16_t command, bool enable, bool check);
bool IsCommandEnabled(int16_t command);
void SetCommandStatus(int16_t command, bool enabled);
// The stored state of a command without a menu item: 1 enabled, 0 greyed, -1 not stored.
int FindCommandStatus(int16_t command);
void SetCommandName(int16_t command, const char* text);
void SetFrameCommandName(int16_t command, const char* text);
void SetCommandNameFromTable(int16_t command, int16_t base, int16_t index);
void SetToggleCommandName(int16_t command, int16_t base, int16_t first, int16_t second, bool flag);
int16_t GetItemMark(int16_t command);
void SetItemMark(int16_t command, int16_t character);
void DisableItem(int16_t menu, int16_t item);
void EnableItem(int16_t menu, int16_t item);
void AppendCommandItem(int16_t menu, const char* text, int16_t command);
void SetMenuBarPopup(platform::HMENU popup, int index, const char* title);
void SetSubmenuPopup(platform::HMENU popup, int menuIndex, int position, const char* title);

// Menu items and command numbers.
int16_t CommandFromMenuItem(int16_t menu, int16_t item);
void SplitCommandNumber(int16_t command, int16_t& menu, int16_t& item);
void CommandToMenuItem(int16_t command, int16_t& menu, int16_t& item);
inline int16_t MenuItemForCommand(int16_t command) { return command; }

// The dynamic menus: 1 the reference frames (the bar's fourth menu), 94 the
// delete popup inside it, 101 the recently used documents of the File menu.
void SetDynamicSubmenuPosition(int position);
platform::HMENU GetDynamicMenu(int16_t menu);
int FirstDynamicItem(int16_t menu);
void DeleteDynamicItems(int16_t menu);

// The name of a command: its 'CmdN' resource, else its item's text in the
// main window's menu bar.
void GetCmdName(int16_t command, Str255& destination);

// Flags.
void InvalidateMenus();
bool MenusNeedSetup();
void SetMenusSetUp();
void RequestMenuBarRedraw();
bool MenuBarNeedsRedraw();
void RedrawMenuBar();
void SetMenuItemsChanged();
bool MenuItemsChanged();
void ClearMenuItemsChanged();

void InitMarkBitmaps();
inline void InitMenus(platform::HWND) {}
