/*
 * Defines the integer and handle aliases, the point, size and rectangle structures with
 * member-wise equality, and the packing helpers for colours, words and resource names. Handles are
 * distinct pointer types to opaque structures, so handles of different kinds don't convert into
 * each other, except that HICON is the same type as HBITMAP and HINSTANCE the same as HMODULE.
 */
#pragma once
// The basic types, handles and helpers of the windowing interface, with the
// names and the value conventions the program's code is written against.
#include <cstdint>

namespace platform {

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = unsigned int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;
using LPCSTR = const char*;
using LPSTR = char*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Handles are pointers to the layer's own objects.
struct Module;
struct Resource;
struct Window;
struct DeviceContext;
struct GdiObject;
struct Pen;
struct Brush;
struct Font;
struct Bitmap;
struct Region;
struct Cursor;
struct Menu;
struct Accelerators;
using HMODULE = Module*;
using HINSTANCE = Module*;
using HRSRC = const Resource*;
using HGLOBAL = const void*;
using HWND = Window*;
using HDC = DeviceContext*;
using HGDIOBJ = GdiObject*;
using HPEN = Pen*;
using HBRUSH = Brush*;
using HFONT = Font*;
using HBITMAP = Bitmap*;
using HRGN = Region*;
using HCURSOR = Cursor*;
using HICON = Bitmap*;
using HMENU = Menu*;
using HACCEL = Accelerators*;

struct POINT {
  LONG x = 0, y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};
struct SIZE {
  LONG cx = 0, cy = 0;
  friend bool operator==(const SIZE&, const SIZE&) = default;
};
struct RECT {
  LONG left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const RECT&, const RECT&) = default;
};

constexpr COLORREF RGB(int r, int g, int b) {
  // Red sits in the low byte, then green, then blue, each masked to 8 bits first: RGB(255, 128, 0)
  // is 0x0080FF.
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>(c >> 16); }

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LONG MAKELONG(WORD lo, WORD hi) { return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16)); }
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(lo), static_cast<WORD>(hi)));
}
// The coordinate is sign-extended from 16 bits, so a point left of or above the window arrives
// negative: a low word of 0xFFFF gives -1.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lp))); }

// A resource named by number travels as a small integer in a name pointer.
inline LPCSTR MAKEINTRESOURCE(unsigned id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id & 0xFFFF)); }
// Any value below 65536 counts as a number rather than a string pointer, which is why
// MAKEINTRESOURCE keeps only the low 16 bits.
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

}  // namespace platform
