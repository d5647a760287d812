// Metafile contexts and metafiles: recording the drawing calls as standard
// metafile records, checking recorded bytes and playing them back.
#include "metafile.h"

#include <QImage>
#include <QTransform>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "dib.h"
#include "gdi_internal.h"

namespace platform {

// Holds the state behind one recording context. Each record is its 32-bit size in words, its
// function word and its parameters. An index into `objects` is the slot number that select and
// delete records name.
struct MetafileRecorder {
  std::vector<uint16_t> records;  // every record after the header
  std::vector<HGDIOBJ> objects;   // the object table; null marks a free slot
  uint32_t maxRecord = 0;         // words of the largest record
};

// Holds the serialised metafile: little-endian 16-bit words, header first.
struct Metafile {
  std::vector<uint8_t> bytes;
};

namespace {

using namespace internal::meta;

// The header's words: type, header size, version, total size (two words), object count, largest
// record (two words) and a zero.
constexpr size_t kHeaderWords = 9;
constexpr size_t kRegionHeaderWords = 11;  // of a region object

// The contexts that are recording now. RecorderOf answers null for any context not in this list,
// so a discarded or ordinary context records nothing.
std::vector<HDC>& Recording() {
  static std::vector<HDC> contexts;
  return contexts;
}

MetafileRecorder* RecorderOf(HDC hdc) {
  auto& all = Recording();
  return std::find(all.begin(), all.end(), hdc) != all.end() ? hdc->recorder : nullptr;
}

uint16_t Low(uint32_t v) { return static_cast<uint16_t>(v); }
uint16_t High(uint32_t v) { return static_cast<uint16_t>(v >> 16); }

void Append(MetafileRecorder& r, uint16_t function, const std::vector<uint16_t>& words) {
  // The size counts the three words of size and function. For example, a record with two
  // parameters has size 5, stored as 5, 0.
  uint32_t size = static_cast<uint32_t>(3 + words.size());
  r.records.insert(r.records.end(), {Low(size), High(size), function});
  r.records.insert(r.records.end(), words.begin(), words.end());
  r.maxRecord = std::max(r.maxRecord, size);
}

std::vector<uint16_t> ToWords(std::initializer_list<int> values) {
  std::vector<uint16_t> words;
  // Each value keeps only its low 16 bits, so -1 becomes 0xFFFF, which the player's P reads back
  // as -1.
  for (int v : values) words.push_back(static_cast<uint16_t>(v));
  return words;
}

void AppendBytes(std::vector<uint16_t>& words, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; i += 2)
    words.push_back(static_cast<uint16_t>(bytes[i] | (i + 1 < count ? bytes[i + 1] << 8 : 0)));
}

// A bitmap in device-independent form: the header, for a monochrome one its
// two colours (black, white), and the rows bottom first, each a multiple of
// four bytes.
void AppendDib(std::vector<uint16_t>& words, const QImage& image, bool monochrome) {
  const auto w = static_cast<uint32_t>(image.width()), h = static_cast<uint32_t>(image.height());
  // A 1-bit row is rounded up to whole 32-bit words, so a width of 10 gives (10+31)/32*4 = 4
  // bytes. A 32-bit row is already w*4 bytes.
  const uint32_t depth = monochrome ? 1 : 32, stride = monochrome ? (w + 31) / 32 * 4 : w * 4;
  // The header is 40 bytes: width, height, one plane with the bit depth in the high half, no
  // compression, the image size, and two used colours for a monochrome bitmap.
  const uint32_t header[] = {40, w, h, 1 | depth << 16, 0, stride * h, 0, 0, monochrome ? 2u : 0u, 0};
  for (uint32_t v : header) words.insert(words.end(), {Low(v), High(v)});
  if (monochrome) words.insert(words.end(), {0, 0, 0xFFFF, 0x00FF});
  std::vector<uint8_t> row(stride);
  // The rows are written from the bottom up, as the form requires.
  for (int y = static_cast<int>(h) - 1; y >= 0; --y) {
    if (!monochrome) {
      // The scan line's first stride bytes are copied as they are, each pixel taken as one 32-bit
      // word.
      std::memcpy(row.data(), image.constScanLine(y), stride);
    } else {
      std::fill(row.begin(), row.end(), 0);
      for (uint32_t x = 0; x < w; ++x)
        if (qGray(image.pixel(static_cast<int>(x), y)) >= 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    AppendBytes(words, row.data(), stride);
  }
}

// Values are clamped into the 16-bit signed range, so 40000 becomes 32767.
int16_t Coordinate(int v) { return static_cast<int16_t>(std::clamp(v, -0x8000, 0x7FFF)); }

// A region as a metafile's region object: a header (type 6, its size in
// bytes, the scan count, the most ends of a scan and the bounds), then one
// scan per band of rectangles with the same top and bottom, each scan its
// rectangles' left and right ends. Right and bottom are exclusive. False
// when the region is too complex for the object's 16-bit size.
bool RegionWords(const QRegion& region, std::vector<uint16_t>& words) {
  std::vector<uint16_t> scans;
  uint16_t scanCount = 0, maxScan = 0;
  // Consecutive rectangles that share a top and a bottom form one scan.
  for (auto it = region.begin(); it != region.end();) {
    // QRect's bottom and right are inclusive, so 1 is added to make them exclusive ends.
    const int top = it->top(), bottom = it->bottom() + 1;
    std::vector<uint16_t> ends;
    for (; it != region.end() && it->top() == top && it->bottom() + 1 == bottom; ++it)
      ends.insert(ends.end(), {static_cast<uint16_t>(Coordinate(it->left())),
                               static_cast<uint16_t>(Coordinate(it->right() + 1))});
    const auto count = static_cast<uint16_t>(ends.size());
    scans.insert(scans.end(), {count, static_cast<uint16_t>(Coordinate(top)), static_cast<uint16_t>(Coordinate(bottom))});
    scans.insert(scans.end(), ends.begin(), ends.end());
    // The count also follows the ends, which is the layout PlayCreateRegion checks.
    scans.push_back(count);
    ++scanCount;
    maxScan = std::max(maxScan, count);
  }
  // For example, one rectangle gives a scan of 3 + 2 + 1 = 6 words, so the object takes (11 + 6) *
  // 2 = 34 bytes.
  const size_t bytes = (kRegionHeaderWords + scans.size()) * 2;
  if (bytes > 0x7FFF) return false;
  const QRect box = region.boundingRect();
  // An empty region records zero bounds.
  const int16_t left = region.isEmpty() ? 0 : Coordinate(box.left()), top = region.isEmpty() ? 0 : Coordinate(box.top()),
                right = region.isEmpty() ? 0 : Coordinate(box.right() + 1),
                bottom = region.isEmpty() ? 0 : Coordinate(box.bottom() + 1);
  // Word 1 is the type 6 and word 4 is the size in bytes, both read back when the region is
  // played.
  words = {0, 6, 0, 0, static_cast<uint16_t>(bytes), scanCount, maxScan, static_cast<uint16_t>(left),
           static_cast<uint16_t>(top), static_cast<uint16_t>(right), static_cast<uint16_t>(bottom)};
  words.insert(words.end(), scans.begin(), scans.end());
  return true;
}

// Merges regions pairwise, so that many rectangles cost about n log n.
QRegion Union(std::vector<QRegion> parts) {
  // No parts give an empty region. An odd part is carried into the next round, so 5 parts merge as
  // 5, 3, 2, 1.
  if (parts.empty()) return {};
  while (parts.size() > 1) {
    std::vector<QRegion> merged;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) merged.push_back(parts[i] | parts[i + 1]);
    if (parts.size() % 2) merged.push_back(parts.back());
    parts.swap(merged);
  }
  return parts.front();
}

// Holds a recording's slot while a region is recorded for one call.
HGDIOBJ RegionSlotMarker() {
  // Its address fills the slot, so NewSlot's search for a free slot skips it. It never equals a
  // program's object, so RecordedObjectSlot and ForgetRecordedObject never match it.
  static Region marker;
  return &marker;
}

// The create record of a pen, a brush or a font.
bool ObjectRecord(HGDIOBJ object, uint16_t& function, std::vector<uint16_t>& words) {
  // Only pens, brushes and fonts have create records. Any other kind answers false, so selecting
  // it records nothing.
  switch (object->kind) {
    case GdiObject::Kind::Pen: {
      auto* p = static_cast<const Pen*>(object);
      function = kCreatePenIndirect;
      // The pen's words: style, width, a zero second width word, then the colour in two words.
      words = {static_cast<uint16_t>(p->style), static_cast<uint16_t>(p->width), 0, Low(p->colour),
               High(p->colour)};
      return true;
    }
    case GdiObject::Kind::Brush: {
      auto* b = static_cast<const Brush*>(object);
      if (b->style == BS_PATTERN) {
        constexpr uint16_t kDibPattern = 6;  // a colour pattern in the record's own colours
        function = kDibCreatePatternBrush;
        words = {static_cast<uint16_t>(b->monochrome ? BS_PATTERN : kDibPattern), 0};
        AppendDib(words, b->pattern, b->monochrome);
        return true;
      }
      function = kCreateBrushIndirect;
      // The brush's words: style, the colour in two words, then the hatch. The player reads them
      // in this order.
      words = {static_cast<uint16_t>(b->style), Low(b->colour), High(b->colour), static_cast<uint16_t>(b->hatch)};
      return true;
    }
    case GdiObject::Kind::Font: {
      const LOGFONT& f = static_cast<const Font*>(object)->logFont;
      function = kCreateFontIndirect;
      // Five signed words come first, then the eight flag bytes packed into four words, then
      // LF_FACESIZE bytes of face name. The player expects at least nine words.
      words = ToWords({f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight});
      const uint8_t flags[8] = {f.lfItalic,       f.lfUnderline,     f.lfStrikeOut, f.lfCharSet,
                                f.lfOutPrecision, f.lfClipPrecision, f.lfQuality,   f.lfPitchAndFamily};
      AppendBytes(words, flags, sizeof flags);
      AppendBytes(words, reinterpret_cast<const uint8_t*>(f.lfFaceName), LF_FACESIZE);
      return true;
    }
    default: return false;
  }
}

// The lowest free slot of the recording's table, given to the object with
// its create record; nothing when the table is full.
std::optional<uint16_t> NewSlot(MetafileRecorder& r, HGDIOBJ object, uint16_t function,
                                const std::vector<uint16_t>& words) {
  // The lowest null slot is reused, otherwise the table grows by one. The table is capped at
  // 0xFFFF entries so that every index fits a word.
  auto slot = std::find(r.objects.begin(), r.objects.end(), nullptr);
  if (slot == r.objects.end()) {
    if (r.objects.size() >= 0xFFFF) return std::nullopt;
    slot = r.objects.insert(r.objects.end(), nullptr);
  }
  *slot = object;
  // The player's Store also takes the lowest free slot, so appending the create record here keeps
  // both tables numbered alike.
  Append(r, function, words);
  return static_cast<uint16_t>(slot - r.objects.begin());
}

void FreeSlot(MetafileRecorder& r, uint16_t slot) {
  r.objects[slot] = nullptr;
  // The slot is freed in the table and in the recording together, so both sides can reuse it.
  Append(r, kDeleteObject, {slot});
}

// The slot of a pen, brush or font, made on its first use; nothing when it cannot be recorded.
std::optional<uint16_t> RecordedObjectSlot(MetafileRecorder& r, HGDIOBJ object) {
  // An object already in the table reuses its slot with no second create record.
  if (auto slot = std::find(r.objects.begin(), r.objects.end(), object); slot != r.objects.end())
    return static_cast<uint16_t>(slot - r.objects.begin());
  uint16_t function = 0;
  std::vector<uint16_t> words;
  if (!ObjectRecord(object, function, words)) return std::nullopt;
  return NewSlot(r, object, function, words);
}

std::vector<uint8_t> Serialise(const MetafileRecorder& r) {
  std::vector<uint16_t> words;
  // The total counts the header, the records and the three-word end record. An empty recording
  // gives 12 words, which is 24 bytes.
  uint32_t total = static_cast<uint32_t>(kHeaderWords + r.records.size() + 3);
  // At least 3, the size of the end record.
  uint32_t maxRecord = std::max<uint32_t>(r.maxRecord, 3);
  // The object count is the table's size, which is the most slots held at once.
  words = {1, kHeaderWords, 0x0300, Low(total), High(total), static_cast<uint16_t>(r.objects.size()),
           Low(maxRecord), High(maxRecord), 0};
  words.insert(words.end(), r.records.begin(), r.records.end());
  words.insert(words.end(), {3, 0, kEof});
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) bytes.insert(bytes.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
  return bytes;
}

// Playback. The walk checks every record against the bytes it has; with a null
// context it only checks (drawing into no context does nothing).
class Player {
public:
  // The context's clip at the start is kept so that SelectClip can confine the metafile's clips to
  // it.
  Player(const std::vector<uint8_t>& bytes, HDC hdc) : bytes_(bytes), hdc_(hdc) {
    if (hdc_) initialClip_ = hdc_->state.clip;
  }
  // Deletes any object the metafile created and never deleted.
  ~Player() {
    for (HGDIOBJ o : objects_)
      if (o) DeleteObject(o);
  }

  bool Run() {
    // The header must be present before any word is read.
    if (bytes_.size() < kHeaderWords * 2) return false;
    uint16_t type = Word(0), headerWords = Word(1), version = Word(2);
    uint64_t totalWords = Long(3);
    if ((type != 1 && type != 2) || headerWords != kHeaderWords || (version != 0x0100 && version != 0x0300))
      return false;
    // The declared total must hold the header and an end record and fit in the bytes; bytes past
    // the total are ignored.
    if (totalWords < kHeaderWords + 3 || totalWords * 2 > bytes_.size()) return false;
    // The slot table is sized from the header's object count, and Store fails once it is full.
    objects_.assign(Word(5), nullptr);
    size_t at = kHeaderWords;
    while (at + 3 <= totalWords) {
      uint64_t size = Long(at);
      uint16_t function = Word(at + 2);
      // Every record must be at least three words and end within the declared total. The end
      // record must be exactly three words.
      if (size < 3 || at + size > totalWords) return false;
      if (function == kEof) return size == 3;
      // Play and its helpers read the current record's parameters through these two fields.
      params_ = at + 3;
      count_ = static_cast<size_t>(size - 3);
      if (!Play(function)) return false;
      at += static_cast<size_t>(size);
    }
    return false;  // no end record
  }

private:
  uint16_t Word(size_t index) const { return static_cast<uint16_t>(bytes_[index * 2] | bytes_[index * 2 + 1] << 8); }
  uint32_t Long(size_t index) const { return Word(index) | static_cast<uint32_t>(Word(index + 1)) << 16; }
  // Parameter i of the current record, signed.
  int P(size_t i) const { return static_cast<int16_t>(Word(params_ + i)); }
  COLORREF Colour(size_t i) const { return Long(params_ + i); }
  const uint8_t* Bytes(size_t i) const { return bytes_.data() + (params_ + i) * 2; }

  bool Play(uint16_t function) {
    switch (function) {
      case kSaveDC:
        SaveDC(hdc_);
        ++saves_;
        return true;
      // Needs checks the record's parameter count before any parameter is read. A record then
      // succeeds whatever the drawing call returns, through the ", true" or "| true".
      case kRestoreDC: return Needs(1) && (Restore(P(0)), true);
      case kSetBkMode: return Needs(1) && (SetBkMode(hdc_, P(0)), true);
      case kSetMapMode: return Needs(1) && (SetMapMode(hdc_, P(0)), true);
      case kSetRop2: return Needs(1) && (SetROP2(hdc_, P(0)), true);
      case kSetPolyFillMode: return Needs(1) && (SetPolyFillMode(hdc_, P(0)), true);
      case kSetTextAlign: return Needs(1) && (SetTextAlign(hdc_, Word(params_)), true);
      case kSetBkColor: return Needs(2) && (SetBkColor(hdc_, Colour(0)), true);
      case kSetTextColor: return Needs(2) && (SetTextColor(hdc_, Colour(0)), true);
      // Parameters are stored last-first, so y is P(0) and x is P(1).
      case kSetWindowOrg: return Needs(2) && SetWindowOrgEx(hdc_, P(1), P(0), nullptr) | true;
      case kSetWindowExt: return Needs(2) && SetWindowExtEx(hdc_, P(1), P(0), nullptr) | true;
      case kSetViewportOrg: return Needs(2) && SetViewportOrgEx(hdc_, P(1), P(0), nullptr) | true;
      case kSetViewportExt: return Needs(2) && SetViewportExtEx(hdc_, P(1), P(0), nullptr) | true;
      case kMoveTo: return Needs(2) && MoveToEx(hdc_, P(1), P(0), nullptr) | true;
      case kLineTo: return Needs(2) && LineTo(hdc_, P(1), P(0)) | true;
      // The order is bottom, right, top, left, so P(3) is left.
      case kRectangle: return Needs(4) && Rectangle(hdc_, P(3), P(2), P(1), P(0)) | true;
      case kEllipse: return Needs(4) && Ellipse(hdc_, P(3), P(2), P(1), P(0)) | true;
      case kIntersectClipRect: return Needs(4) && (IntersectClipRect(hdc_, P(3), P(2), P(1), P(0)), true);
      case kRoundRect: return Needs(6) && RoundRect(hdc_, P(5), P(4), P(3), P(2), P(1), P(0)) | true;
      case kArc: return Needs(8) && Arc(hdc_, P(7), P(6), P(5), P(4), P(3), P(2), P(1), P(0)) | true;
      case kPie: return Needs(8) && Pie(hdc_, P(7), P(6), P(5), P(4), P(3), P(2), P(1), P(0)) | true;
      case kChord: return Needs(8) && Chord(hdc_, P(7), P(6), P(5), P(4), P(3), P(2), P(1), P(0)) | true;
      // The colour takes words 0 and 1, y is P(2) and x is P(3).
      case kSetPixel: return Needs(4) && (SetPixel(hdc_, P(3), P(2), Colour(0)), true);
      // The raster operation takes words 0 and 1, then height, width, y and x, as RecordStretchBlt
      // writes them.
      case kPatBlt: return Needs(6) && PatBlt(hdc_, P(5), P(4), P(3), P(2), Colour(0)) | true;
      case kPolygon:
      case kPolyline: return PlayPoints(function);
      case kStretchDib: return PlayStretchDib();
      case kDibCreatePatternBrush: return PlayPatternBrush();
      case kTextOut: return PlayText();
      case kCreatePenIndirect:
        // Word 2 (the second width word) is skipped, and the colour is at words 3 and 4.
        return Needs(5) && Store(CreatePen(P(0), P(1), Colour(3)));
      case kCreateBrushIndirect: return Needs(4) && Store(MakeBrush(Word(params_), Colour(1), P(3)));
      case kCreateFontIndirect: return Needs(9) && Store(MakeFont());
      case kSelectObject: {
        HGDIOBJ o = Slot();
        // A region selected as an object becomes the clip.
        if (o && o->kind == GdiObject::Kind::Region) return SelectClip(static_cast<HRGN>(o)), true;
        return o && (SelectObject(hdc_, o), true);
      }
      case kCreateRegion: return PlayCreateRegion();
      case kSelectClipRegion: {
        HRGN region = RegionSlot(0);
        return region && (SelectClip(region), true);
      }
      case kFillRegion: {
        HRGN region = RegionSlot(0);
        HBRUSH brush = BrushSlot(1);
        return region && brush && (FillRgn(hdc_, region, brush), true);
      }
      case kFrameRegion: {
        HRGN region = RegionSlot(0);
        HBRUSH brush = BrushSlot(1);
        return Needs(4) && region && brush && (FrameRgn(hdc_, region, brush, P(3), P(2)), true);
      }
      case kInvertRegion: {
        HRGN region = RegionSlot(0);
        return region && (InvertRgn(hdc_, region), true);
      }
      case kPaintRegion: {
        HRGN region = RegionSlot(0);
        return region && (PaintRgn(hdc_, region), true);
      }
      case kDeleteObject: {
        HGDIOBJ o = Slot();
        // Deleting an empty or out-of-range slot fails the playback.
        if (!o) return false;
        DeleteObject(o);
        objects_[Word(params_)] = nullptr;
        return true;
      }
      default: return true;  // records this layer does not draw are passed over
    }
  }

  bool Needs(size_t words) const { return count_ >= words; }

  // Only the metafile's own saves are restored, never the player's context's.
  void Restore(int level) {
    // A negative level counts back from the last save, so -1 undoes one. A positive level is an
    // absolute save of the metafile, so with saves_ = 3, level 2 undoes two. Levels outside the
    // metafile's own saves are ignored.
    const int depth = level < 0 ? -level : saves_ - level + 1;
    if (level == 0 || depth < 1 || depth > saves_) return;
    RestoreDC(hdc_, -depth);
    saves_ -= depth;
  }

  bool PlayPoints(uint16_t function) {
    // n points need 1 + 2n words, each point stored as x then y, and a negative count fails.
    if (!Needs(1) || P(0) < 0 || count_ < 1 + 2 * static_cast<size_t>(P(0))) return false;
    std::vector<POINT> points(static_cast<size_t>(P(0)));
    for (size_t i = 0; i < points.size(); ++i) points[i] = {P(1 + 2 * i), P(2 + 2 * i)};
    int n = static_cast<int>(points.size());
    if (function == kPolygon)
      Polygon(hdc_, points.data(), n);
    else
      Polyline(hdc_, points.data(), n);
    return true;
  }

  bool PlayText() {
    if (!Needs(1) || P(0) < 0) return false;
    // The text's bytes are padded to whole words, and y then x follow them. For example, length 5
    // takes 3 words, so y is P(4) and x is P(5).
    size_t length = static_cast<size_t>(P(0)), textWords = (length + 1) / 2;
    if (count_ < 1 + textWords + 2) return false;
    TextOut(hdc_, P(2 + textWords), P(1 + textWords), reinterpret_cast<const char*>(Bytes(1)),
            static_cast<int>(length));
    return true;
  }

  // A packed device-independent bitmap at parameter `at`, read as dib.h reads
  // one; a 1-bit one stays monochrome (black where its colour is dark), so a
  // pattern brush made of it paints in the context's text and back colours.
  // Compressed forms and depths dib.h does not read give no bitmap (passed
  // over); `bad` marks a header that is missing or rows that do not fit.
  HBITMAP ReadDib(size_t at, bool& bad) const {
    // Bad when fewer bytes than one BITMAPINFOHEADER remain from `at`.
    bad = count_ < at || (count_ - at) * 2 < sizeof(BITMAPINFOHEADER);
    if (bad) return nullptr;
    const size_t available = (count_ - at) * 2;
    BITMAPINFOHEADER header;
    std::memcpy(&header, Bytes(at), sizeof header);
    // When no bitmap is built, the record is bad only if the header size is wrong or the form was
    // one dib.h reads, which means the rows did not fit.
    HBITMAP bitmap = CreateBitmapFromPackedDib(Bytes(at), available);
    if (!bitmap) {
      const WORD depth = header.biBitCount;
      const bool readableForm = header.biCompression == BI_RGB &&
                                (depth == 1 || depth == 4 || depth == 8 || depth == 24 || depth == 32);
      bad = header.biSize != sizeof header || readableForm;
      return nullptr;
    }
    // With no context the bitmap was built only to check the bytes.
    if (!hdc_) {
      DeleteObject(bitmap);
      return nullptr;
    }
    // Each pixel is forced to pure black or white before the bitmap is marked monochrome.
    if (header.biBitCount == 1) {
      QImage& image = bitmap->image;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          image.setPixel(x, y, qGray(image.pixel(x, y)) >= 128 ? 0xFFFFFFFFu : 0xFF000000u);
      bitmap->monochrome = true;
    }
    return bitmap;
  }

  bool PlayStretchDib() {
    // The fixed words: the raster operation (two words), usage, source height, source width,
    // source y, source x, then destination height, width, y and x.
    constexpr size_t kFixed = 11;
    bool bad = false;
    HBITMAP bitmap = ReadDib(kFixed, bad);
    // A bitmap that is not read passes the record over, and a bad one fails it.
    if (bad || !bitmap) return !bad;
    // The bitmap is drawn through a temporary memory context, which is restored and deleted
    // afterwards.
    HDC source = CreateCompatibleDC(nullptr);
    HBITMAP old = SelectObject(source, bitmap);
    StretchBlt(hdc_, P(10), P(9), P(8), P(7), source, P(6), P(5), P(4), P(3), Colour(0));
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
    return true;
  }

  // A pattern brush: without a bitmap it fills nothing.
  bool PlayPatternBrush() {
    bool bad = false;
    // The bitmap follows two words: the usage and a zero.
    HBITMAP bitmap = ReadDib(2, bad);
    if (bad) return false;
    HBRUSH brush = bitmap ? CreatePatternBrush(bitmap) : nullptr;
    DeleteObject(bitmap);
    // When there is no bitmap, a null brush still fills the slot, keeping the numbering in step
    // with the recording.
    return Store(brush ? brush : GetStockBrush(NULL_BRUSH));
  }

  static HBRUSH MakeBrush(UINT style, COLORREF colour, int hatch) {
    // Any other style, hollow included, becomes the stock null brush.
    if (style == BS_SOLID) return CreateSolidBrush(colour);
    if (style == BS_HATCHED) return CreateHatchBrush(hatch, colour);
    return GetStockBrush(NULL_BRUSH);
  }

  HFONT MakeFont() const {
    LOGFONT f;
    f.lfHeight = P(0);
    f.lfWidth = P(1);
    f.lfEscapement = P(2);
    f.lfOrientation = P(3);
    f.lfWeight = P(4);
    const uint8_t* b = Bytes(5);
    f.lfItalic = b[0];
    f.lfUnderline = b[1];
    f.lfStrikeOut = b[2];
    f.lfCharSet = b[3];
    f.lfOutPrecision = b[4];
    f.lfClipPrecision = b[5];
    f.lfQuality = b[6];
    f.lfPitchAndFamily = b[7];
    // The face name is bounded by the record's words after the nine fixed ones and by LF_FACESIZE
    // - 1. It stops at its first zero.
    size_t nameBytes = std::min<size_t>((count_ - 9) * 2, LF_FACESIZE - 1);
    const uint8_t* name = Bytes(9);
    size_t length = std::find(name, name + nameBytes, 0) - name;
    std::memcpy(f.lfFaceName, name, length);
    return CreateFontIndirect(&f);
  }

  // A new object takes the lowest free slot.
  bool Store(HGDIOBJ object) {
    auto free = std::find(objects_.begin(), objects_.end(), nullptr);
    // A full table or a null object fails the playback, and a made object that cannot be stored is
    // deleted.
    if (free == objects_.end() || !object) {
      if (object) DeleteObject(object);
      return false;
    }
    *free = object;
    return true;
  }

  template <class Handle>
  bool Store(Handle object) {
    // Typed handles are converted to the common object pointer first.
    return Store(ToGdiObject(object));
  }

  HGDIOBJ Slot(size_t i = 0) const {
    // A missing parameter or an index past the table gives null.
    if (!Needs(i + 1) || Word(params_ + i) >= objects_.size()) return nullptr;
    return objects_[Word(params_ + i)];
  }
  HRGN RegionSlot(size_t i) const {
    HGDIOBJ o = Slot(i);
    return o && o->kind == GdiObject::Kind::Region ? static_cast<HRGN>(o) : nullptr;
  }
  HBRUSH BrushSlot(size_t i) const {
    HGDIOBJ o = Slot(i);
    return o && o->kind == GdiObject::Kind::Brush ? static_cast<HBRUSH>(o) : nullptr;
  }

  // A region object: its header, then its scans, each with its count of
  // ends given before and after them. Degenerate rectangles add nothing.
  bool PlayCreateRegion() {
    // Word 1 must be the type 6 and P(5) is the scan count.
    if (!Needs(kRegionHeaderWords) || Word(params_ + 1) != 6 || P(5) < 0) return false;
    std::vector<QRegion> rectangles;
    size_t at = kRegionHeaderWords;
    for (int scan = 0; scan < P(5); ++scan) {
      if (!Needs(at + 4)) return false;
      const size_t count = Word(params_ + at);
      // Each scan is its count, top, bottom, the ends and the count again (4 + count words). Its
      // ends come in left-right pairs, so the count must be even.
      if (count % 2 || !Needs(at + 4 + count) || Word(params_ + at + 3 + count) != count) return false;
      const int top = P(at + 1), bottom = P(at + 2);
      for (size_t i = 0; i < count; i += 2) {
        const int left = P(at + 3 + i), right = P(at + 4 + i);
        if (left < right && top < bottom) rectangles.emplace_back(QRect(left, top, right - left, bottom - top));
      }
      at += 4 + count;
    }
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    internal::RegionOf(region) = Union(std::move(rectangles));
    return Store(region);
  }

  // A clip region of the metafile is in its logical units; it stays inside
  // the clip the context had when playing began, so a picture never draws
  // outside the area it is played into.
  void SelectClip(HRGN region) {
    if (!hdc_) return;
    // The region is mapped by the context's current logical-to-device transform before any
    // intersection.
    QRegion device = internal::LogicalToDevice(hdc_->state).map(internal::RegionOf(region));
    if (initialClip_) device &= *initialClip_;
    hdc_->state.clip = device;
  }

  const std::vector<uint8_t>& bytes_;
  HDC hdc_;
  std::vector<HGDIOBJ> objects_;
  size_t params_ = 0, count_ = 0;
  int saves_ = 0;  // the metafile's saves still in force
  std::optional<QRegion> initialClip_;
};

}  // namespace

namespace internal {

bool IsRecording(HDC hdc) { return RecorderOf(hdc) != nullptr; }

// Appends nothing and answers false when the context is not recording.
bool Record(HDC hdc, uint16_t function, std::initializer_list<int> words) {
  MetafileRecorder* r = RecorderOf(hdc);
  if (r) Append(*r, function, ToWords(words));
  return r;
}

bool RecordWithColour(HDC hdc, uint16_t function, COLORREF colour, std::initializer_list<int> words) {
  MetafileRecorder* r = RecorderOf(hdc);
  if (!r) return false;
  // The colour leads the parameters as two words.
  std::vector<uint16_t> all{Low(colour), High(colour)};
  for (uint16_t w : ToWords(words)) all.push_back(w);
  Append(*r, function, all);
  return true;
}

bool RecordPoints(HDC hdc, uint16_t function, const POINT* points, int count) {
  MetafileRecorder* r = RecorderOf(hdc);
  if (!r) return false;
  // The count comes first, then x and y for each point, each truncated to 16 bits.
  std::vector<uint16_t> words{static_cast<uint16_t>(count)};
  for (int i = 0; i < count; ++i)
    words.insert(words.end(), {static_cast<uint16_t>(points[i].x), static_cast<uint16_t>(points[i].y)});
  Append(*r, function, words);
  return true;
}

bool RecordText(HDC hdc, int x, int y, LPCSTR text, int length) {
  MetafileRecorder* r = RecorderOf(hdc);
  if (!r) return false;
  // Text that cannot be recorded still counts as handled, though nothing is appended.
  if (!text || length < 0 || length > 0x7FFF) return true;
  std::vector<uint16_t> words{static_cast<uint16_t>(length)};
  AppendBytes(words, reinterpret_cast<const uint8_t*>(text), static_cast<size_t>(length));
  // y and x follow the text, the order PlayText reads.
  words.insert(words.end(), {static_cast<uint16_t>(y), static_cast<uint16_t>(x)});
  Append(*r, kTextOut, words);
  return true;
}

bool RecordStretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int xs, int ys,
                      int widthSource, int heightSource, DWORD rop, bool withSource) {
  MetafileRecorder* r = RecorderOf(destination);
  if (!r) return false;
  if (!withSource) {
    // A transfer without a source becomes a PatBlt: the raster operation, then height, width, y
    // and x.
    Append(*r, kPatBlt, {Low(rop), High(rop), static_cast<uint16_t>(height), static_cast<uint16_t>(width),
                         static_cast<uint16_t>(y), static_cast<uint16_t>(x)});
    return true;
  }
  QImage* from = Surface(source);
  // A source without a surface records nothing but counts as handled.
  if (!from) return true;
  QTransform st = LogicalToDevice(source->state);
  // The source rectangle is mapped into the source's device pixels and normalised, so negative
  // sizes still give a proper area.
  QRect area = st.mapRect(QRectF(QPointF(xs, ys), QPointF(xs + widthSource, ys + heightSource)).normalized()).toRect();
  QImage image = from->copy(area).convertToFormat(QImage::Format_RGB32);
  // Images too large for 16-bit sizes are not recorded.
  if (image.isNull() || image.width() > 0x7FFF || image.height() > 0x7FFF) return true;
  if (source->kind == DeviceContext::Kind::Memory && source->bitmap->monochrome) {
    // A monochrome source shows in the text and back colours, as a transfer does.
    const QRgb text = ToQColor(destination->state.textColour).rgb(), back = ToQColor(destination->state.bkColour).rgb();
    for (int yy = 0; yy < image.height(); ++yy)
      for (int xx = 0; xx < image.width(); ++xx) image.setPixel(xx, yy, qGray(image.pixel(xx, yy)) >= 128 ? back : text);
  }
  // The image is already cropped, so the source origin is 0, 0 and the source size is the image's
  // size.
  const auto w = static_cast<uint16_t>(image.width()), h = static_cast<uint16_t>(image.height());
  std::vector<uint16_t> words{Low(rop),
                              High(rop),
                              0,  // the colours are in the bits
                              static_cast<uint16_t>(h),
                              static_cast<uint16_t>(w),
                              0,
                              0,
                              static_cast<uint16_t>(height),
                              static_cast<uint16_t>(width),
                              static_cast<uint16_t>(y),
                              static_cast<uint16_t>(x)};
  AppendDib(words, image, false);
  Append(*r, kStretchDib, words);
  return true;
}

bool RecordSelection(HDC hdc, HGDIOBJ object) {
  MetafileRecorder* r = RecorderOf(hdc);
  if (!r) return false;
  const std::optional<uint16_t> slot = RecordedObjectSlot(*r, object);
  // False when the object has no create record or the table is full.
  if (!slot) return false;
  Append(*r, kSelectObject, {*slot});
  return true;
}

bool RecordRegion(HDC hdc, uint16_t function, HRGN region, HBRUSH brush, std::initializer_list<int> words) {
  MetafileRecorder* r = RecorderOf(hdc);
  if (!r) return false;
  // A null region stands for the whole plane, which is how a clip reset is recorded.
  static const QRegion plane(QRect(QPoint(-0x7FFF, -0x7FFF), QPoint(0x7FFE, 0x7FFE)));
  std::vector<uint16_t> regionWords;
  // A region too complex for one object records nothing.
  if (!RegionWords(region ? RegionOf(region) : plane, regionWords)) return false;
  std::optional<uint16_t> brushSlot;
  // The brush's slot is found or created first, so its create record comes before the call.
  if (brush && !(brushSlot = RecordedObjectSlot(*r, brush))) return false;
  // The slot is held by no object of the program: the region is recorded as it is now.
  const std::optional<uint16_t> regionSlot = NewSlot(*r, RegionSlotMarker(), kCreateRegion, regionWords);
  if (!regionSlot) return false;
  std::vector<uint16_t> call{*regionSlot};
  if (brushSlot) call.push_back(*brushSlot);
  for (uint16_t w : ToWords(words)) call.push_back(w);
  Append(*r, function, call);
  // The slot is freed right after the call, so each call carries its region as it is at that
  // moment.
  FreeSlot(*r, *regionSlot);
  return true;
}

void ForgetRecordedObject(HGDIOBJ object) {
  // Every recording that holds the object frees its slot with a delete record, and the slot can
  // then be reused.
  for (HDC hdc : Recording()) {
    auto& objects = hdc->recorder->objects;
    auto slot = std::find(objects.begin(), objects.end(), object);
    if (slot == objects.end()) continue;
    *slot = nullptr;
    Append(*hdc->recorder, kDeleteObject, {static_cast<uint16_t>(slot - objects.begin())});
  }
}

void DiscardRecorder(HDC hdc) {
  auto& all = Recording();
  auto at = std::find(all.begin(), all.end(), hdc);
  if (at == all.end()) return;
  all.erase(at);
  // The recorder is deleted here, and the context's pointer is cleared so that it no longer refers
  // to it.
  delete hdc->recorder;
  hdc->recorder = nullptr;
}

}  // namespace internal

HDC CreateMetaFile(LPCSTR file) {
  // Only in-memory metafiles are made; a file name gives null.
  if (file) return nullptr;
  HDC hdc = CreateCompatibleDC(nullptr);
  hdc->kind = DeviceContext::Kind::Metafile;
  hdc->recorder = new MetafileRecorder;
  // Registering the context is what lets RecorderOf find its recorder.
  Recording().push_back(hdc);
  return hdc;
}

HMETAFILE CloseMetaFile(HDC hdc) {
  MetafileRecorder* r = RecorderOf(hdc);
  if (!r) return nullptr;
  auto* metafile = new Metafile{Serialise(*r)};
  DeleteDC(hdc);
  return metafile;
}

BOOL DeleteMetaFile(HMETAFILE metafile) {
  delete metafile;
  // Answers whether a handle was given.
  return metafile != nullptr;
}

HMETAFILE CopyMetaFile(HMETAFILE metafile, LPCSTR file) {
  // Copies only in memory; a file name gives null.
  return metafile && !file ? new Metafile{metafile->bytes} : nullptr;
}

UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, void* data) {
  if (!metafile) return 0;
  UINT count = static_cast<UINT>(metafile->bytes.size());
  // Null data asks for the size. A buffer that is too small gives 0 and copies nothing.
  if (!data) return count;
  if (size < count) return 0;
  std::memcpy(data, metafile->bytes.data(), count);
  return count;
}

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data) {
  if (!data) return nullptr;
  auto* metafile = new Metafile{std::vector<uint8_t>(data, data + size)};
  // A run with no context checks every record, and bytes that fail are rejected.
  if (Player(metafile->bytes, nullptr).Run()) return metafile;
  delete metafile;
  return nullptr;
}

BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile) {
  // The target must have a surface or be recording; playing into a recording context records the
  // calls again.
  if (!metafile || (!internal::Surface(hdc) && !RecorderOf(hdc))) return FALSE;
  // Saving and restoring around playback keeps the metafile's state changes out of the caller's
  // context.
  int saved = SaveDC(hdc);
  bool played = Player(metafile->bytes, hdc).Run();
  RestoreDC(hdc, saved);
  return played;
}

}  // namespace platform
