// Pens, brushes, fonts, bitmaps, palettes: creation, stock objects, deletion.
#include <QFontMetrics>
#include <cstring>
#include <memory>

#include "gdi_internal.h"
#include "resource.h"

namespace platform {
namespace {

// Marks an object as stock, so DeleteObject answers TRUE for it without freeing it and it lasts
// for the rest of the run.
template <class T>
T* Stock(T* object) {
  object->stock = true;
  return object;
}

// A negative width becomes 0, and the colour keeps only its low 24 bits, so any high byte in the
// COLORREF is dropped.
Pen* MakePen(int style, int width, COLORREF colour) {
  auto* p = new Pen;
  p->style = style;
  p->width = std::max(0, width);
  p->colour = colour & 0xFFFFFF;
  return p;
}

Brush* MakeSolidBrush(COLORREF colour) {
  auto* b = new Brush;
  b->colour = colour & 0xFFFFFF;
  return b;
}

Font* MakeFont(const LOGFONT& lf) {
  auto* f = new Font;
  f->logFont = lf;
  // The last face-name character is forced to a terminator so fromLatin1 stops inside the array
  // even when the caller's name fills it.
  f->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  QString face = QString::fromLatin1(f->logFont.lfFaceName);
  f->font = QFont(face.isEmpty() ? QStringLiteral("DejaVu Sans") : face);
  // The sign of lfHeight is ignored: -12 and 12 both give a 12-pixel font, and 0 falls back to 13
  // pixels.
  int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  f->font.setPixelSize(height > 0 ? height : 13);
  // A weight of 0 means FW_NORMAL; any other value is clamped into 100–900 before the cast.
  f->font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight ? lf.lfWeight : FW_NORMAL, 100, 900)));
  f->font.setItalic(lf.lfItalic);
  f->font.setUnderline(lf.lfUnderline);
  f->font.setStrikeOut(lf.lfStrikeOut);
  f->font.setStyleStrategy(QFont::NoAntialias);
  return f;
}

Font* MakeStockFont(const char* face, int height, int weight) {
  LOGFONT lf;
  lf.lfHeight = -height;
  lf.lfWeight = weight;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return Stock(MakeFont(lf));
}

// The classic Windows colour scheme.
constexpr COLORREF kSysColours[25] = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225)};
// Must match the length of kSysColours; ResolveBrush, GetSysColor and GetSysColorBrush all bound
// their indices by it.
constexpr int kSysColourCount = 25;

// The table is built once, on the first call, and every entry is marked stock. Slot 9 holds null,
// and indices outside 0–17 also give null.
HGDIOBJ StockObject(int index) {
  static HGDIOBJ stock[18] = {
      Stock(MakeSolidBrush(RGB(255, 255, 255))), Stock(MakeSolidBrush(RGB(192, 192, 192))),
      Stock(MakeSolidBrush(RGB(128, 128, 128))), Stock(MakeSolidBrush(RGB(64, 64, 64))),
      Stock(MakeSolidBrush(RGB(0, 0, 0))),
      [] {
        // A brush with BS_NULL style fills nothing; its colour stays at the default 0.
        Brush* b = Stock(new Brush);
        b->style = BS_NULL;
        return b;
      }(),
      Stock(MakePen(PS_SOLID, 1, RGB(255, 255, 255))), Stock(MakePen(PS_SOLID, 1, 0)),
      Stock(MakePen(PS_NULL, 0, 0)), nullptr,
      MakeStockFont("DejaVu Sans Mono", 12, FW_NORMAL), MakeStockFont("DejaVu Sans Mono", 12, FW_NORMAL),
      MakeStockFont("DejaVu Sans", 12, FW_NORMAL), MakeStockFont("DejaVu Sans", 13, FW_BOLD),
      MakeStockFont("DejaVu Sans", 13, FW_BOLD),
      [] {
        auto* p = Stock(new Palette);
        p->entries.resize(20);
        return p;
      }(),
      MakeStockFont("DejaVu Sans Mono", 13, FW_BOLD), MakeStockFont("DejaVu Sans", 11, FW_NORMAL)};
  return index >= 0 && index < 18 ? stock[index] : nullptr;
}

HBITMAP MakeBitmap(QImage image, bool monochrome) {
  auto* b = new Bitmap;
  b->image = std::move(image);
  b->monochrome = monochrome;
  return b;
}

// Any pixel that is not fully opaque, or not exactly black or white, makes the image count as
// colour.
bool OnlyBlackAndWhite(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QRgb p = image.pixel(x, y);
      if (qAlpha(p) != 255 || ((p & 0xFFFFFF) != 0 && (p & 0xFFFFFF) != 0xFFFFFF)) return false;
    }
  return true;
}

// A missing resource gives null. A resource that cannot be locked reaches DecodeImage as null
// data, which also gives null.
HBITMAP LoadImageResource(HINSTANCE module, LPCSTR name, uint32_t type) {
  HRSRC r = FindResource(module, name, type);
  if (!r) return nullptr;
  auto bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, r)));
  return internal::DecodeImage(bytes, SizeofResource(module, r));
}

}  // namespace

namespace internal {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF ToColorRef(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

// Handle values 1 to kSysColourCount stand for a system colour index plus one: (HBRUSH)6 resolves
// to GetSysColorBrush(5). Any other non-null value is read as an object, and it yields null unless
// that object is a brush.
const Brush* ResolveBrush(HBRUSH brush) {
  auto value = reinterpret_cast<uintptr_t>(brush);
  if (value >= 1 && value <= kSysColourCount) return GetSysColorBrush(static_cast<int>(value - 1));
  return brush && brush->kind == GdiObject::Kind::Brush ? brush : nullptr;
}

void AddSelection(HGDIOBJ object) {
  if (object) ++object->selections;
}

// A deletion deferred by DeleteObject happens here, when the last context gives the object back.
void RemoveSelection(HGDIOBJ object) {
  if (!object) return;
  --object->selections;
  if (object->selections == 0 && object->deletePending) delete object;
}

// Two inputs are accepted. The first is a "KNPX" tag with big-endian 16-bit width and height, then
// four bytes per pixel in R, G, B, A order; its size must match exactly, so a 2×3 image needs 8 +
// 2·3·4 = 32 bytes. Anything else goes to Qt's image loaders.
HBITMAP DecodeImage(const uint8_t* data, size_t size) {
  if (!data) return nullptr;
  QImage image;
  if (size >= 8 && std::memcmp(data, "KNPX", 4) == 0) {
    size_t w = static_cast<size_t>(data[4] << 8 | data[5]), h = static_cast<size_t>(data[6] << 8 | data[7]);
    if (w == 0 || h == 0 || size != 8 + w * h * 4) return nullptr;
    image = QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32);
    const uint8_t* p = data + 8;
    for (size_t y = 0; y < h; ++y)
      for (size_t x = 0; x < w; ++x, p += 4)
        image.setPixel(static_cast<int>(x), static_cast<int>(y), qRgba(p[0], p[1], p[2], p[3]));
  } else if (!image.loadFromData(data, static_cast<int>(std::min<size_t>(size, INT32_MAX)))) {
    return nullptr;
  }
  bool mono = OnlyBlackAndWhite(image);
  // A black-and-white image is always opaque, so it is stored as RGB32; ARGB32 is kept only for
  // colour images that carry alpha.
  bool alpha = image.hasAlphaChannel() && !mono;
  return MakeBitmap(image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32), mono);
}

}  // namespace internal

HGDIOBJ GetStockObject(int index) { return StockObject(index); }

HGDIOBJ ToGdiObject(HPEN pen) { return pen; }
HGDIOBJ ToGdiObject(HBRUSH brush) { return brush; }
HGDIOBJ ToGdiObject(HFONT font) { return font; }
HGDIOBJ ToGdiObject(HBITMAP bitmap) { return bitmap; }
HGDIOBJ ToGdiObject(HRGN region) { return region; }

namespace {

// Answers null when the stock slot holds another kind: GetStockPen(0) is null because slot 0 is a
// brush.
template <class T>
T* StockOf(int index, GdiObject::Kind kind) {
  HGDIOBJ o = StockObject(index);
  return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}

}  // namespace

HPEN GetStockPen(int index) { return StockOf<Pen>(index, GdiObject::Kind::Pen); }
HBRUSH GetStockBrush(int index) { return StockOf<Brush>(index, GdiObject::Kind::Brush); }
HFONT GetStockFont(int index) { return StockOf<Font>(index, GdiObject::Kind::Font); }

HPEN CreatePen(int style, int width, COLORREF colour) {
  // A style outside PS_SOLID..PS_INSIDEFRAME quietly becomes PS_SOLID instead of failing.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
  return MakePen(style, width, colour);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  // Only lopnWidth.x is used; the y member of the width is ignored.
  return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF colour) { return MakeSolidBrush(colour); }

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  if (!bitmap || bitmap->kind != GdiObject::Kind::Bitmap) return nullptr;
  auto* b = new Brush;
  b->style = BS_PATTERN;
  // The brush keeps its own RGB32 image, so the bitmap may be deleted or changed afterwards
  // without affecting the brush.
  b->pattern = bitmap->image.convertToFormat(QImage::Format_RGB32);
  b->monochrome = bitmap->monochrome;
  return b;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
  auto* b = MakeSolidBrush(colour);
  b->style = BS_HATCHED;
  // An out-of-range hatch is clamped to the nearest valid style rather than rejected.
  b->hatch = std::clamp(hatch, HS_HORIZONTAL, HS_DIAGCROSS);
  return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    // BS_NULL gives the shared stock null brush, so a later DeleteObject on it does nothing.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    // For BS_PATTERN, lbHatch carries the bitmap handle.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: return nullptr;
  }
}

HFONT CreateFontIndirect(const LOGFONT* font) { return font ? MakeFont(*font) : nullptr; }

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  // Each side must be 1–16384 pixels; the new bitmap starts all black.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  // As on Windows, a memory context with its initial monochrome bitmap gives monochrome bitmaps.
  bool mono = hdc && hdc->kind == DeviceContext::Kind::Memory && hdc->bitmap && hdc->bitmap->monochrome;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::black);
  return MakeBitmap(image, mono);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  // Only one plane at 1 or 32 bits per pixel is accepted.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || planes != 1 ||
      (bitsPerPixel != 1 && bitsPerPixel != 32))
    return nullptr;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::black);
  auto p = static_cast<const uint8_t*>(bits);
  if (p) {
    // 1-bit rows are padded to whole 16-bit words, so width 10 takes (10+15)/16·2 = 2 bytes.
    // 32-bit rows take width·4 bytes in B, G, R, unused order.
    size_t rowBytes = bitsPerPixel == 1 ? ((static_cast<size_t>(width) + 15) / 16) * 2 : static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = p + rowBytes * static_cast<size_t>(y);
      for (int x = 0; x < width; ++x) {
        // A set bit (most significant bit first) is white and a clear bit is black; with null bits
        // the bitmap stays all black.
        QRgb c = bitsPerPixel == 1 ? ((row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFF : 0xFF000000)
                                   : qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
        image.setPixel(x, y, c);
      }
    }
  }
  return MakeBitmap(image, bitsPerPixel == 1);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  // A palette with zero entries and no entry pointer is allowed; a nonzero count needs entries.
  if (!palette || (palette->palNumEntries && !palette->palPalEntry)) return nullptr;
  auto* p = new Palette;
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return p;
}

namespace {

// The same row layout that CreateBitmap reads, so bits from GetBitmapBits can be given back to
// SetBitmapBits or CreateBitmap.
size_t RowBytes(const Bitmap& b) {
  size_t w = static_cast<size_t>(b.image.width());
  return b.monochrome ? (w + 15) / 16 * 2 : w * 4;
}

bool IsBitmap(HBITMAP b) { return b && b->kind == GdiObject::Kind::Bitmap; }

}  // namespace

LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits) {
  if (!IsBitmap(bitmap) || !bits) return 0;
  size_t row = RowBytes(*bitmap), total = row * static_cast<size_t>(bitmap->image.height());
  // The buffer must hold the whole image; there is no partial copy, and a short buffer gives 0
  // with nothing written.
  if (size < 0 || static_cast<size_t>(size) < total) return 0;
  auto* out = static_cast<uint8_t*>(bits);
  std::memset(out, 0, total);
  for (int y = 0; y < bitmap->image.height(); ++y) {
    uint8_t* line = out + row * static_cast<size_t>(y);
    for (int x = 0; x < bitmap->image.width(); ++x) {
      QRgb p = bitmap->image.pixel(x, y);
      if (bitmap->monochrome) {
        // Any pixel that is not pure black sets its bit. Bits are zeroed first by the memset
        // above, as is each unused fourth byte of a 32-bit pixel.
        if (p & 0xFFFFFF) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      } else {
        line[4 * x] = static_cast<uint8_t>(qBlue(p));
        line[4 * x + 1] = static_cast<uint8_t>(qGreen(p));
        line[4 * x + 2] = static_cast<uint8_t>(qRed(p));
      }
    }
  }
  return static_cast<LONG>(total);
}

LONG SetBitmapBits(HBITMAP bitmap, LONG size, const void* bits) {
  if (!IsBitmap(bitmap) || !bits) return 0;
  size_t row = RowBytes(*bitmap), total = row * static_cast<size_t>(bitmap->image.height());
  if (size < 0 || static_cast<size_t>(size) < total) return 0;
  // The bytes are decoded through CreateBitmap at the bitmap's own size and depth, and only the
  // image is taken; the monochrome flag is left unchanged.
  HBITMAP decoded = CreateBitmap(bitmap->image.width(), bitmap->image.height(), 1, bitmap->monochrome ? 1 : 32, bits);
  bitmap->image = decoded->image;
  DeleteObject(decoded);
  return static_cast<LONG>(total);
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!object) return FALSE;
  if (object->stock) return TRUE;
  // Recordings drop the object before it can be freed. An object still selected into a context is
  // only marked, and RemoveSelection frees it later.
  internal::ForgetRecordedObject(object);
  if (object->selections > 0)
    object->deletePending = true;
  else
    delete object;
  return TRUE;
}

UINT GetObjectType(HGDIOBJ object) {
  if (!object) return 0;
  switch (object->kind) {
    case GdiObject::Kind::Pen: return OBJ_PEN;
    case GdiObject::Kind::Brush: return OBJ_BRUSH;
    case GdiObject::Kind::Font: return OBJ_FONT;
    case GdiObject::Kind::Bitmap: return OBJ_BITMAP;
    case GdiObject::Kind::Region: return OBJ_REGION;
    case GdiObject::Kind::Palette: return OBJ_PAL;
  }
  return 0;
}

int GetObject(HGDIOBJ object, int size, void* out) {
  if (!object) return 0;
  // With null out, give answers the size needed. With a buffer too small, it answers 0 and writes
  // nothing.
  auto give = [&](const auto& value) {
    if (out && size >= static_cast<int>(sizeof value)) std::memcpy(out, &value, sizeof value);
    return out && size < static_cast<int>(sizeof value) ? 0 : static_cast<int>(sizeof value);
  };
  switch (object->kind) {
    case GdiObject::Kind::Pen: {
      auto* p = static_cast<Pen*>(object);
      return give(LOGPEN{static_cast<UINT>(p->style), {p->width, 0}, p->colour});
    }
    case GdiObject::Kind::Brush: {
      auto* b = static_cast<Brush*>(object);
      return give(LOGBRUSH{b->style, b->colour, static_cast<uintptr_t>(b->hatch)});
    }
    case GdiObject::Kind::Font: return give(static_cast<Font*>(object)->logFont);
    case GdiObject::Kind::Bitmap: {
      auto* b = static_cast<Bitmap*>(object);
      LONG w = b->image.width();
      WORD bpp = b->monochrome ? 1 : 32;
      // widthBytes follows the same row rule as RowBytes; regions and palettes fall to the default
      // and give 0.
      return give(BITMAP{0, w, b->image.height(), b->monochrome ? ((w + 15) / 16) * 2 : w * 4, 1, bpp, nullptr});
    }
    default: return 0;
  }
}

COLORREF GetSysColor(int index) { return index >= 0 && index < kSysColourCount ? kSysColours[index] : 0; }

// Brushes are made on first request and marked stock, so each index always returns the same handle
// and DeleteObject leaves it alone.
HBRUSH GetSysColorBrush(int index) {
  static Brush* brushes[kSysColourCount] = {};
  if (index < 0 || index >= kSysColourCount) return nullptr;
  if (!brushes[index]) brushes[index] = Stock(MakeSolidBrush(kSysColours[index]));
  return brushes[index];
}

// No palette matching is done; the colour only loses its high byte.
COLORREF GetNearestColor(HDC, COLORREF colour) { return colour & 0xFFFFFF; }

HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name) { return LoadImageResource(module, name, RT_BITMAP); }

HICON LoadIcon(HINSTANCE module, LPCSTR name) {
  HBITMAP b = LoadImageResource(module, name, RT_ICON);
  // Black-and-white and opaque icons come from DecodeImage as RGB32, so every icon is brought to
  // ARGB32 here.
  if (b && b->image.format() != QImage::Format_ARGB32) b->image = b->image.convertToFormat(QImage::Format_ARGB32);
  return b;
}

// Icons are bitmaps, so they go through the same deletion, including the deferral while selected.
BOOL DestroyIcon(HICON icon) { return DeleteObject(icon); }

}  // namespace platform
