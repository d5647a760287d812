#pragma once
// Menus, menu bars and accelerator tables in the Windows manner: a menu is a
// list of items (commands, separators, popups), addressed by command number
// (searched through the popups, depth first) or by position. Menus and
// accelerators load from the compiled RT_MENU and RT_ACCELERATOR resources.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "windef.h"

namespace platform {

using UINT_PTR = uintptr_t;

// Item flags and the ways of addressing an item, with their Windows values.
inline constexpr UINT MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_STRING = 0x0000, MF_ENABLED = 0x0000, MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001, MF_DISABLED = 0x0002, MF_BITMAP = 0x0004, MF_CHECKED = 0x0008,
                      MF_POPUP = 0x0010, MF_SEPARATOR = 0x0800;
// The answer of the state and item queries for an item that does not exist.
inline constexpr UINT kNoMenuItem = 0xFFFFFFFF;

struct MenuItem {
  UINT flags = 0;       // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
  UINT id = 0;          // command number; 0 for separators and popups
  std::string text;
  std::unique_ptr<Menu> popup;  // owned, for MF_POPUP items
  HBITMAP checkedMark = nullptr, uncheckedMark = nullptr;  // not owned
};

struct Menu {
  bool bar = false;
  std::vector<MenuItem> items;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its popups (not a popup still held by another menu).
BOOL DestroyMenu(HMENU menu);
// A menu from the RT_MENU resource of that name or number; null when the
// module has none or its bytes are malformed.
HMENU LoadMenu(HMODULE module, LPCSTR name);
// A menu from the compiled bytes of an RT_MENU resource; null when malformed.
HMENU LoadMenuIndirect(const uint8_t* data, size_t size);

int GetMenuItemCount(HMENU menu);  // -1 for no menu
// The command of the item at a position: kNoMenuItem for a popup or a missing item.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The item's flags; for a popup the item count of the popup in the high byte.
// kNoMenuItem when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT by);
// Answer the previous state (MF_CHECKED or MF_UNCHECKED; MF_ENABLED, MF_GRAYED or
// MF_DISABLED), or kNoMenuItem when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Copies the item's text (cut to size - 1) and answers its length; 0 when none.
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT by);

// With MF_POPUP, idOrPopup is the HMENU that the new item takes over.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
// Replaces an item; a popup it held is destroyed unless it is the new popup.
BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
// Deletes an item; DeleteMenu destroys its popup, RemoveMenu hands it back to
// the caller (who then owns it).
BOOL DeleteMenu(HMENU menu, UINT item, UINT by);
BOOL RemoveMenu(HMENU menu, UINT item, UINT by);
BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT by, HBITMAP unchecked, HBITMAP checked);
// The size of a check-mark bitmap: width in the low word, height in the high word.
LONG GetMenuCheckMarkDimensions();

// Accelerator keys with the Windows flag values.
inline constexpr BYTE FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;

struct ACCEL {
  BYTE fVirt = 0;
  WORD key = 0;
  WORD cmd = 0;
  friend bool operator==(const ACCEL&, const ACCEL&) = default;
};

struct Accelerators {
  std::vector<ACCEL> keys;
};

HACCEL LoadAccelerators(HMODULE module, LPCSTR name);
HACCEL LoadAcceleratorsIndirect(const uint8_t* data, size_t size);
HACCEL CreateAcceleratorTable(const ACCEL* keys, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to count entries (all of them with a null destination counts them).
int CopyAcceleratorTable(HACCEL table, ACCEL* keys, int count);
// The command of a virtual key pressed with the modifiers (FSHIFT | FCONTROL |
// FALT); 0 when no entry matches.
WORD AcceleratorCommand(HACCEL table, WORD virtualKey, BYTE modifiers);

}  // namespace platform
