/*
 * Parses the big-endian compiled dialog template into a DialogTemplate. A Reader walks a cursor
 * and a count of the bytes left, and each of its reads either consumes exactly what it asks for or
 * fails without moving. ParseDialogTemplate reads the header, checks the control count against the
 * bytes left, reads each control in order and then requires that every byte was used. The result
 * is built locally and copied out only when the whole template has been read.
 */
#include "dialog_template.h"

namespace platform {
namespace {

// The smallest control: two empty texts, id, style and rectangle.
constexpr size_t kMinItemBytes = 2 + 2 + 2 + 4 + 8;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), left_(data ? size : 0) {}
  // Reads `bytes` bytes, most significant first: bytes 0x01 0x02 give 0x0102. When fewer than
  // `bytes` are left it answers false and neither the cursor nor the count moves.
  bool U(int bytes, uint32_t* v) {
    if (left_ < static_cast<size_t>(bytes)) return false;
    *v = 0;
    for (int i = 0; i < bytes; ++i) *v = (*v << 8) | p_[i];
    p_ += bytes;
    left_ -= static_cast<size_t>(bytes);
    return true;
  }
  bool I16(int16_t* v) {
    uint32_t u;
    if (!U(2, &u)) return false;
    *v = static_cast<int16_t>(u);
    return true;
  }
  bool Rect(int16_t* x, int16_t* y, int16_t* cx, int16_t* cy) {
    // The position may be negative, but the width and height may not.
    return I16(x) && I16(y) && I16(cx) && I16(cy) && *cx >= 0 && *cy >= 0;
  }
  bool Text(std::string* s) {
    uint32_t n;
    // The length is a u16, so a text holds at most 65535 bytes, and it is checked against the
    // bytes left before anything is copied.
    if (!U(2, &n) || left_ < n) return false;
    s->assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    left_ -= n;
    return true;
  }
  size_t Left() const { return left_; }

 private:
  const uint8_t* p_;
  size_t left_;
};

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = "damaged dialog template: " + why;
  return false;
}

}  // namespace

bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* out, std::string* error) {
  Reader r(data, size);
  DialogTemplate t;
  uint32_t style, point, count;
  if (!r.U(4, &style) || !r.Rect(&t.x, &t.y, &t.cx, &t.cy) || !r.U(2, &point) || !r.Text(&t.fontName) ||
      !r.Text(&t.caption) || !r.U(2, &count))
    return Fail(error, "the header is cut short or has a negative size");
  t.style = style;
  t.pointSize = point;
  // Each control takes at least kMinItemBytes (18) bytes, so 36 bytes left allow at most 2
  // controls; this bounds the count before the resize allocates.
  if (count > r.Left() / kMinItemBytes) return Fail(error, "more controls than the bytes hold");
  t.items.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    DialogItemTemplate& item = t.items[i];
    uint32_t id, itemStyle;
    if (!r.Text(&item.className) || !r.Text(&item.text) || !r.U(2, &id) || !r.U(4, &itemStyle) ||
        !r.Rect(&item.x, &item.y, &item.cx, &item.cy))
      return Fail(error, "control " + std::to_string(i + 1) + " is cut short or has a negative size");
    if (item.className.empty()) return Fail(error, "control " + std::to_string(i + 1) + " has no class");
    item.id = id;
    item.style = itemStyle;
  }
  if (r.Left() != 0) return Fail(error, "bytes are left after the last control");
  // `out` is left untouched on every failure.
  if (out) *out = std::move(t);
  return true;
}

}  // namespace platform
