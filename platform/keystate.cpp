/*
 * Reports key and button state by combining a 256-entry table of keys that the message pump marked
 * down through NoteKeyState with a live query of Qt's mouse buttons and keyboard modifiers. A key
 * counts as down when either source says so.
 */
#include "keystate.h"

#include <QApplication>
#include <bitset>

namespace platform {
namespace {

// Indexed by virtual-key code; both callers check the 0..255 range before touching it.
std::bitset<256> gKeysDown;

bool QueriedDown(int virtualKey) {
  // Without a Qt GUI application there is nothing to query, so only the table counts.
  if (!QGuiApplication::instance()) return false;
  switch (virtualKey) {
    case VK_LBUTTON: return QGuiApplication::mouseButtons() & Qt::LeftButton;
    case VK_RBUTTON: return QGuiApplication::mouseButtons() & Qt::RightButton;
    case VK_MBUTTON: return QGuiApplication::mouseButtons() & Qt::MiddleButton;
    case VK_SHIFT: return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    case VK_CONTROL: return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    case VK_MENU: return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
    default: return false;
  }
}

}  // namespace

int16_t GetAsyncKeyState(int virtualKey) {
  // Codes outside the table always report up.
  if (virtualKey < 0 || virtualKey > 255) return 0;
  const bool down = gKeysDown[static_cast<size_t>(virtualKey)] || QueriedDown(virtualKey);
  return down ? static_cast<int16_t>(0x8000) : 0;
}

void NoteKeyState(int virtualKey, bool down) {
  if (virtualKey >= 0 && virtualKey <= 255) gKeysDown[static_cast<size_t>(virtualKey)] = down;
}

BOOL MessageBeep(UINT) {
  // Beeps only when a widget application exists; the type is ignored and the result is TRUE either
  // way.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
  return TRUE;
}

}  // namespace platform
