/*
 * Implements menus and accelerator tables as heap objects: an HMENU is a Menu whose items own
 * their popups, so erasing an item or deleting a menu frees its nested popups unless RemoveMenu or
 * ModifyMenu releases one first. Item lookups go through Find, by top-level position or by command
 * id searched depth-first, and report the submenu that holds the item so insert and delete act
 * there. Compiled menus and accelerator tables are parsed with a bounds-checked big-endian reader
 * and rejected whole on a short read or trailing bytes.
 */
#include "menu.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "resource.h"

namespace platform {
namespace {

// Reads the big-endian compiled form of menus and accelerators, never past its end.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  std::optional<uint16_t> U16() {
    // at_ never passes size_, so the subtraction cannot wrap; bytes 0x01 0x02 read as 0x0102
    // (258).
    if (size_ - at_ < 2) return std::nullopt;
    uint16_t v = static_cast<uint16_t>(data_[at_] << 8 | data_[at_ + 1]);
    at_ += 2;
    return v;
  }
  // A 16-bit length followed by that many raw bytes, with no terminator.
  std::optional<std::string> Text16() {
    auto n = U16();
    if (!n || size_ - at_ < *n) return std::nullopt;
    std::string s(reinterpret_cast<const char*>(data_ + at_), *n);
    at_ += *n;
    return s;
  }
  bool AtEnd() const { return at_ == size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Popups nest in the resource; a bound on the depth keeps malformed input from
// exhausting the stack.
constexpr int kMaxMenuDepth = 16;

// Each item is flags, id and text; a popup's id is read but ignored and its own item list follows
// at once. Depth 0 is the bar, so popups may nest 16 levels below it.
bool ReadItems(ByteReader& in, Menu& menu, int depth) {
  auto count = in.U16();
  if (!count || depth > kMaxMenuDepth) return false;
  for (unsigned i = 0; i < *count; ++i) {
    auto flags = in.U16();
    auto id = in.U16();
    auto text = in.Text16();
    if (!flags || !id || !text) return false;
    MenuItem item;
    // Only these state bits survive; any other bits in the resource are dropped.
    item.flags = *flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    item.text = std::move(*text);
    if (item.flags & MF_POPUP) {
      item.popup = std::make_unique<Menu>();
      if (!ReadItems(in, *item.popup, depth + 1)) return false;
    } else {
      item.id = *id;
    }
    menu.items.push_back(std::move(item));
  }
  return true;
}

struct Found {
  Menu* menu = nullptr;
  size_t index = 0;
  MenuItem& Item() const { return menu->items[index]; }
};

// The first match wins, and items inside a popup are searched before the items after that popup.
std::optional<Found> FindByCommand(Menu* menu, UINT id, int depth = 0) {
  if (depth > kMaxMenuDepth) return std::nullopt;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    MenuItem& item = menu->items[i];
    if (item.popup) {
      if (auto inner = FindByCommand(item.popup.get(), id, depth + 1)) return inner;
    } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
      return Found{menu, i};
    }
  }
  return std::nullopt;
}

std::optional<Found> Find(HMENU menu, UINT item, UINT by) {
  if (!menu) return std::nullopt;
  // Positions index only the top-level items of the menu given.
  if (by & MF_BYPOSITION) {
    if (item >= menu->items.size()) return std::nullopt;
    return Found{menu, item};
  }
  return FindByCommand(menu, item);
}

// Fills an item from the arguments of AppendMenu, InsertMenu and ModifyMenu.
MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  MenuItem item;
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_BITMAP);
  // The menu handle passed in becomes owned by the new item.
  if (item.flags & MF_POPUP)
    item.popup.reset(reinterpret_cast<HMENU>(idOrPopup));
  else if (!(item.flags & MF_SEPARATOR))
    item.id = static_cast<UINT>(idOrPopup & 0xFFFF);
  // A bitmap item keeps no text.
  if (text && !(item.flags & MF_BITMAP)) item.text = text;
  return item;
}

// A popup item must name a menu; other items may carry id 0.
bool ValidPopupArgument(UINT flags, UINT_PTR idOrPopup) { return !(flags & MF_POPUP) || idOrPopup != 0; }

template <class Load>
auto LoadNamed(HMODULE module, LPCSTR name, uint32_t kind, Load load) -> decltype(load(nullptr, 0)) {
  HRSRC r = FindResource(module, name, kind);
  if (!r) return nullptr;
  // A missing resource gives null without calling the loader.
  return load(static_cast<const uint8_t*>(LockResource(LoadResource(module, r))), SizeofResource(module, r));
}

}  // namespace

HMENU CreateMenu() {
  HMENU m = new Menu;
  // Only bars made here and loaded menus are flagged bar; CreatePopupMenu leaves the flag unset.
  m->bar = true;
  return m;
}

HMENU CreatePopupMenu() { return new Menu; }

BOOL DestroyMenu(HMENU menu) {
  if (!menu) return FALSE;
  delete menu;
  return TRUE;
}

HMENU LoadMenuIndirect(const uint8_t* data, size_t size) {
  if (!data) return nullptr;
  auto menu = std::make_unique<Menu>();
  menu->bar = true;
  ByteReader in(data, size);
  // A partly read menu is freed by the unique_ptr when parsing fails or bytes remain after the
  // last item.
  if (!ReadItems(in, *menu, 0) || !in.AtEnd()) return nullptr;
  return menu.release();
}

HMENU LoadMenu(HMODULE module, LPCSTR name) { return LoadNamed(module, name, RT_MENU, LoadMenuIndirect); }

int GetMenuItemCount(HMENU menu) { return menu ? static_cast<int>(menu->items.size()) : -1; }

UINT GetMenuItemID(HMENU menu, int position) {
  if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return kNoMenuItem;
  const MenuItem& item = menu->items[position];
  // Popup items answer kNoMenuItem, as do missing positions.
  return item.popup ? kNoMenuItem : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
  return menu->items[position].popup.get();
}

UINT GetMenuState(HMENU menu, UINT item, UINT by) {
  auto found = Find(menu, item, by);
  if (!found) return kNoMenuItem;
  const MenuItem& it = found->Item();
  if (!it.popup) return it.flags;
  // For a popup, the item count (capped at 255) sits in bits 8 to 15 above the flags; three items
  // give 0x0300 ORed with the flags.
  return (std::min<size_t>(it.popup->items.size(), 0xFF) << 8) | it.flags;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  // The same flags word both selects lookup (MF_BYPOSITION) and gives the new check state.
  auto found = Find(menu, item, flags);
  if (!found) return kNoMenuItem;
  UINT& f = found->Item().flags;
  DWORD previous = f & MF_CHECKED;
  f = (f & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  auto found = Find(menu, item, flags);
  if (!found) return kNoMenuItem;
  UINT& f = found->Item().flags;
  UINT previous = f & (MF_GRAYED | MF_DISABLED);
  f = (f & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT by) {
  auto found = Find(menu, item, by);
  if (!found) return 0;
  const std::string& text = found->Item().text;
  // With no buffer, only the text's length is returned.
  if (!buffer || size <= 0) return static_cast<int>(text.size());
  // Text is cut to size - 1 bytes and terminated: "Open" with size 3 becomes "Op" and returns 2.
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  if (!menu || !ValidPopupArgument(flags, idOrPopup)) return FALSE;
  menu->items.push_back(MakeItem(flags, idOrPopup, text));
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  if (!menu || !ValidPopupArgument(flags, idOrPopup)) return FALSE;
  // A position past the end appends; otherwise the new item goes before the found one, in the
  // submenu that holds it.
  if ((flags & MF_BYPOSITION) && item >= menu->items.size()) return AppendMenu(menu, flags, idOrPopup, text);
  auto found = Find(menu, item, flags);
  if (!found) return FALSE;
  auto& items = found->menu->items;
  items.insert(items.begin() + static_cast<long>(found->index), MakeItem(flags, idOrPopup, text));
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  auto found = Find(menu, item, flags);
  if (!found || !ValidPopupArgument(flags, idOrPopup)) return FALSE;
  MenuItem& old = found->Item();
  MenuItem replacement = MakeItem(flags, idOrPopup, text);
  // The popup being put back in its own place must not be destroyed with the old item.
  if (old.popup && old.popup.get() == replacement.popup.get()) (void)old.popup.release();
  old = std::move(replacement);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT by) {
  auto found = Find(menu, item, by);
  if (!found) return FALSE;
  auto& items = found->menu->items;
  items.erase(items.begin() + static_cast<long>(found->index));
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT item, UINT by) {
  auto found = Find(menu, item, by);
  if (!found) return FALSE;
  (void)found->Item().popup.release();
  return DeleteMenu(menu, item, by);
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT by, HBITMAP unchecked, HBITMAP checked) {
  auto found = Find(menu, item, by);
  if (!found) return FALSE;
  found->Item().uncheckedMark = unchecked;
  found->Item().checkedMark = checked;
  return TRUE;
}

// Width in the low word, height in the high word.
LONG GetMenuCheckMarkDimensions() { return MAKELONG(15, 15); }

HACCEL CreateAcceleratorTable(const ACCEL* keys, int count) {
  if (!keys || count <= 0) return nullptr;
  return new Accelerators{std::vector<ACCEL>(keys, keys + count)};
}

HACCEL LoadAcceleratorsIndirect(const uint8_t* data, size_t size) {
  if (!data) return nullptr;
  ByteReader in(data, size);
  auto count = in.U16();
  if (!count) return nullptr;
  auto table = std::make_unique<Accelerators>();
  for (unsigned i = 0; i < *count; ++i) {
    auto flags = in.U16();
    auto key = in.U16();
    auto cmd = in.U16();
    // Each entry needs six bytes: a table of two entries is 14 bytes in all, counted with its
    // leading count.
    if (!flags || !key || !cmd) return nullptr;
    // Only the low byte of the flags word is kept.
    table->keys.push_back({static_cast<BYTE>(*flags), *key, *cmd});
  }
  if (!in.AtEnd()) return nullptr;
  return table.release();
}

HACCEL LoadAccelerators(HMODULE module, LPCSTR name) {
  return LoadNamed(module, name, RT_ACCELERATOR, LoadAcceleratorsIndirect);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  if (!table) return FALSE;
  delete table;
  return TRUE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* keys, int count) {
  if (!table) return 0;
  if (!keys) return static_cast<int>(table->keys.size());
  // A negative count copies nothing; a null buffer instead returns the table's size.
  int n = std::min(count, static_cast<int>(table->keys.size()));
  std::copy_n(table->keys.begin(), std::max(n, 0), keys);
  return std::max(n, 0);
}

WORD AcceleratorCommand(HACCEL table, WORD virtualKey, BYTE modifiers) {
  if (!table) return 0;
  constexpr BYTE kModifiers = FSHIFT | FCONTROL | FALT;
  for (const ACCEL& a : table->keys)
    if ((a.fVirt & FVIRTKEY) && a.key == virtualKey && (a.fVirt & kModifiers) == (modifiers & kModifiers))
      return a.cmd;
  return 0;
}

}  // namespace platform
