/*
 * Backs the cursor calls with Qt cursors. LoadCursor hands out pointers to Cursor records kept in
 * function-local caches, standard shapes keyed by id and resource cursors keyed by module file and
 * name, so a handle stays valid and is the same on every load. SetCursor records the handle and
 * shows it as the application's override cursor.
 */
#include "cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <map>
#include <memory>
#include <string>

#include "application.h"
#include "gdi_internal.h"
#include "module.h"
#include "resource.h"

namespace platform {

// Every cursor is shared and lives as long as the program: the standard ones
// and those of the libraries' resources, loaded once each.
struct Cursor {
  QCursor cursor;
  // Kept beside the QCursor so CursorHotspot can answer it.
  POINT hotspot;
};

namespace {

// What GetCursor answers; it is only what SetCursor last stored, not read back from Qt.
HCURSOR current = nullptr;
// Only counted and answered; nothing in this file shows or hides the cursor by it.
int displayCount = 0;

Qt::CursorShape ShapeOf(unsigned id) {
  switch (id) {
    case IDC_IBEAM_ID: return Qt::IBeamCursor;
    case IDC_WAIT_ID: return Qt::WaitCursor;
    case IDC_CROSS_ID: return Qt::CrossCursor;
    case IDC_UPARROW_ID: return Qt::UpArrowCursor;
    case IDC_SIZENWSE_ID: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW_ID: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE_ID: return Qt::SizeHorCursor;
    case IDC_SIZENS_ID: return Qt::SizeVerCursor;
    case IDC_SIZEALL_ID: return Qt::SizeAllCursor;
    case IDC_NO_ID: return Qt::ForbiddenCursor;
    case IDC_HAND_ID: return Qt::PointingHandCursor;
    case IDC_APPSTARTING_ID: return Qt::BusyCursor;
    // Every unknown id also gets the arrow, which IsStandardId relies on.
    default: return Qt::ArrowCursor;
  }
}

// IDC_ARROW maps to Qt::ArrowCursor, so it is accepted by its id; any other id that falls to the
// default is refused.
bool IsStandardId(unsigned id) { return id == IDC_ARROW_ID || ShapeOf(id) != Qt::ArrowCursor; }

// Reads u16 hotspot x, u16 hotspot y, then the image.
HCURSOR DecodeCursor(const uint8_t* data, size_t size) {
  if (size < 4) return nullptr;
  HBITMAP image = internal::DecodeImage(data + 4, size - 4);
  if (!image) return nullptr;
  // Each coordinate is a big-endian 16-bit number: bytes 0x00 0x10 give 16.
  POINT hot{data[0] << 8 | data[1], data[2] << 8 | data[3]};
  // The pixmap is built from the decoded image before that bitmap is deleted.
  auto* c = new Cursor{QCursor(QPixmap::fromImage(image->image), hot.x, hot.y), hot};
  DeleteObject(image);
  return c;
}

// A resource cursor by the library's file and the cursor's name or number.
HCURSOR SharedResourceCursor(HINSTANCE module, LPCSTR name) {
  char file[4096];
  if (GetModuleFileName(module, file, sizeof file) == 0) return nullptr;
  // For resource number 5 the key is the module's file, a newline, then "#5"; a named resource
  // adds its name instead.
  std::string key = std::string(file) + '\n' +
                    (IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : name);
  static std::map<std::string, std::unique_ptr<Cursor>> loaded;
  auto it = loaded.find(key);
  if (it != loaded.end()) return it->second.get();
  HRSRC r = FindResource(module, name, RT_CURSOR);
  if (!r) return nullptr;
  HCURSOR c = DecodeCursor(static_cast<const uint8_t*>(LockResource(LoadResource(module, r))), SizeofResource(module, r));
  // Failures are not stored, so the next call looks for the resource again.
  if (c) loaded.emplace(key, std::unique_ptr<Cursor>(c));
  return c;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE module, LPCSTR name) {
  if (!name) return nullptr;
  // The application is started before any QCursor is made.
  if (!ApplicationStarted()) InitApplication(0, nullptr);
  if (!module) {
    if (!IS_INTRESOURCE(name) || !IsStandardId(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name))))
      return nullptr;
    // std::map keeps element addresses fixed when others are inserted, so each &it->second handed
    // out stays valid.
    static std::map<unsigned, Cursor> standard;
    auto id = static_cast<unsigned>(reinterpret_cast<uintptr_t>(name));
    auto it = standard.find(id);
    if (it == standard.end()) it = standard.emplace(id, Cursor{QCursor(ShapeOf(id)), {}}).first;
    return &it->second;
  }
  return SharedResourceCursor(module, name);
}

// Shared cursors are never destroyed.
BOOL DestroyCursor(HCURSOR cursor) { return cursor != nullptr; }

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = current;
  current = cursor;
  QCursor shown = cursor ? cursor->cursor : QCursor(Qt::BlankCursor);
  // An existing override is replaced rather than pushed, so repeated calls don't stack; without a
  // QGuiApplication the handle is only recorded.
  if (QGuiApplication::overrideCursor())
    QGuiApplication::changeOverrideCursor(shown);
  else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setOverrideCursor(shown);
  return old;
}

HCURSOR GetCursor() { return current; }

POINT CursorHotspot(HCURSOR cursor) { return cursor ? cursor->hotspot : POINT{}; }

int ShowCursor(BOOL show) { return show ? ++displayCount : --displayCount; }

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  QPoint p = QCursor::pos();
  *point = {p.x(), p.y()};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  QCursor::setPos(x, y);
  return TRUE;
}

}  // namespace platform
