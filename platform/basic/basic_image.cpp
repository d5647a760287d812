/*
 * Serializes a compiled Program to a flat little-endian byte image and reads it back. The image
 * holds a four-byte magic and the total size, then the version, constants, names, global types,
 * the init procedure, the procedures, and the instructions with their source lines. WriteImage
 * first writes zero for the size and fills it in at the end. ReadImage checks the magic and size,
 * then parses every field through Reader, which throws Malformed on any short or implausible read.
 * It passes the result to Verify before replacing the caller's Program.
 */
#include "basic_image.h"

#include <cstring>

#include "basic_verifier.h"

namespace basic {
namespace {

constexpr char kMagic[4] = {'Q', 'B', 'X', 'c'};
constexpr uint16_t kVersion = 2;

class Writer {
 public:
  std::vector<uint8_t> out;
  void u8(uint8_t v) { out.push_back(v); }
  void u32(uint32_t v) {
    // Least significant byte first, matching Reader::u32.
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
  }
  void u64(uint64_t v) {
    for (int k = 0; k < 8; ++k) out.push_back(uint8_t(v >> (8 * k)));
  }
  void text(const std::string& s) {
    u32(uint32_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
};

// Thrown by Reader and the parse helpers, and caught only in ReadImage, which turns it into a
// false result.
struct Malformed {};

class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  uint8_t u8() {
    need(1);
    return p_[at_++];
  }
  uint32_t u32() {
    need(4);
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t(p_[at_++]) << (8 * k);
    return v;
  }
  int32_t i32() { return int32_t(u32()); }
  uint64_t u64() {
    uint64_t lo = u32();
    return lo | uint64_t(u32()) << 32;
  }
  // A count of items of at least `each` bytes that the rest can hold.
  size_t count(size_t each) {
    uint32_t n = u32();
    // Dividing rather than multiplying keeps n * each from overflowing. For example, with 10 bytes
    // left and each 4, any count above 2 is rejected before anything is allocated.
    if (n > (n_ - at_) / each) throw Malformed();
    return n;
  }
  std::string text() {
    size_t n = count(1);
    std::string s(reinterpret_cast<const char*>(p_ + at_), n);
    at_ += n;
    return s;
  }
  bool done() const { return at_ == n_; }

 private:
  void need(size_t k) {
    // n_ - at_ cannot wrap, because at_ only moves past bytes that need or count has already
    // checked.
    if (n_ - at_ < k) throw Malformed();
  }
  const uint8_t* p_;
  size_t n_, at_ = 0;
};

void WriteConstant(Writer& w, const Value& v) {
  w.u8(uint8_t(v.type));
  switch (v.type) {
    // Integer, Long and Boolean all travel as the 32 bits of v.i; Empty, Null and Object write
    // only their type byte.
    case VType::Integer: case VType::Long: case VType::Boolean: w.u32(uint32_t(v.i)); break;
    case VType::Single: {
      uint32_t bits;
      // memcpy copies the float's bit pattern unchanged.
      std::memcpy(&bits, &v.f, 4);
      w.u32(bits);
      break;
    }
    case VType::Double: w.u64(uint64_t(v.bits)); break;
    case VType::String: w.text(v.text()); break;
    default: break;
  }
}

Value ReadConstant(Reader& r) {
  switch (VType(r.u8())) {
    case VType::Empty: return Value();
    case VType::Null: return Value::Null();
    case VType::Object: return Value::Nothing();
    case VType::Integer: {
      int32_t v = r.i32();
      // A stored Integer must fit in 16 bits.
      if (v < -32768 || v > 32767) throw Malformed();
      return Value::Integer(v);
    }
    case VType::Long: return Value::Long(r.i32());
    case VType::Boolean: return Value::Bool(r.i32() != 0);
    case VType::Single: {
      uint32_t bits = r.u32();
      float f;
      std::memcpy(&f, &bits, 4);
      return Value::Single(f);
    }
    case VType::Double: {
      Value v = Value::Double(0);
      v.bits = int64_t(r.u64());
      return v;
    }
    case VType::String: return Value::Str(r.text());
    default: throw Malformed();
  }
}

bool Flag(uint8_t v) {
  // A flag byte must be exactly 0 or 1.
  if (v > 1) throw Malformed();
  return v;
}

}  // namespace

std::vector<uint8_t> WriteImage(const Program& p) {
  Writer w;
  w.out.insert(w.out.end(), kMagic, kMagic + 4);
  // A placeholder for the total size, overwritten once the image is complete.
  w.u32(0);
  w.u32(kVersion);
  w.u32(uint32_t(p.constants.size()));
  for (const Value& v : p.constants) WriteConstant(w, v);
  w.u32(uint32_t(p.names.size()));
  for (const std::string& n : p.names) w.text(n);
  w.u32(uint32_t(p.globals.size()));
  for (VType t : p.globals) w.u8(uint8_t(t));
  w.u32(uint32_t(p.init));
  w.u32(uint32_t(p.procs.size()));
  for (const Procedure& proc : p.procs) {
    w.text(proc.name);
    w.u8(proc.function);
    w.u8(proc.isPublic);
    w.u32(uint32_t(proc.params.size()));
    for (const ParamInfo& param : proc.params) {
      w.u8(uint8_t(param.type));
      w.u8(param.byRef);
      w.u8(param.optional);
      w.u32(uint32_t(param.defaultConst));
    }
    w.u32(uint32_t(proc.locals.size()));
    for (VType t : proc.locals) w.u8(uint8_t(t));
    w.u32(uint32_t(proc.codeStart));
    w.u32(uint32_t(proc.codeEnd));
    w.u32(uint32_t(proc.statements.size()));
    for (int32_t s : proc.statements) w.u32(uint32_t(s));
  }
  w.u32(uint32_t(p.code.size()));
  for (size_t k = 0; k < p.code.size(); ++k) {
    const Instr& in = p.code[k];
    w.u8(uint8_t(in.op));
    w.u8(in.x);
    w.u8(in.y);
    w.u32(uint32_t(in.a));
    w.u32(uint32_t(in.b));
    w.u32(uint32_t(in.c));
    w.u32(uint32_t(p.lines[k]));
  }
  uint32_t size = uint32_t(w.out.size());
  // Writes the final size into bytes 4 to 7, low byte first.
  for (int k = 0; k < 4; ++k) w.out[4 + size_t(k)] = uint8_t(size >> (8 * k));
  return std::move(w.out);
}

uint32_t ImageSize(const uint8_t* bytes) {
  // Reads the first eight bytes; ReadImage compares the size with kImageHeaderBytes before
  // calling. A wrong magic gives 0.
  if (std::memcmp(bytes, kMagic, 4) != 0) return 0;
  return uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24;
}

bool ReadImage(const uint8_t* bytes, size_t size, Program& out, std::string* why) {
  if (size < kImageHeaderBytes || ImageSize(bytes) != size) {
    if (why) *why = "not a code image";
    return false;
  }
  Program p;
  try {
    // Parsing starts after the magic and the size field.
    Reader r(bytes + 8, size - 8);
    if (r.u32() != kVersion) throw Malformed();
    for (size_t n = r.count(1); n > 0; --n) p.constants.push_back(ReadConstant(r));
    for (size_t n = r.count(4); n > 0; --n) p.names.push_back(r.text());
    for (size_t n = r.count(1); n > 0; --n) p.globals.push_back(VType(r.u8()));
    p.init = r.i32();
    // Each minimum size is the fixed part of an item: a procedure is 4 (name length) + 2 flags + 4
    // × 5 counts and offsets = 26, a parameter 1+1+1+4 = 7, and an instruction 3 + 4 × 4 = 19.
    for (size_t n = r.count(26); n > 0; --n) {
      Procedure proc;
      proc.name = r.text();
      proc.function = Flag(r.u8());
      proc.isPublic = Flag(r.u8());
      for (size_t k = r.count(7); k > 0; --k) {
        ParamInfo param;
        param.type = VType(r.u8());
        param.byRef = Flag(r.u8());
        param.optional = Flag(r.u8());
        param.defaultConst = r.i32();
        proc.params.push_back(param);
      }
      for (size_t k = r.count(1); k > 0; --k) proc.locals.push_back(VType(r.u8()));
      proc.codeStart = r.i32();
      proc.codeEnd = r.i32();
      for (size_t k = r.count(4); k > 0; --k) proc.statements.push_back(r.i32());
      p.procs.push_back(std::move(proc));
    }
    for (size_t n = r.count(19); n > 0; --n) {
      uint8_t op = r.u8();
      if (op >= uint8_t(Op::Count)) throw Malformed();
      // A braced list evaluates its elements left to right, so the fields are read in file order.
      Instr in{Op(op), r.u8(), r.u8(), r.i32(), r.i32(), r.i32()};
      p.code.push_back(in);
      p.lines.push_back(r.i32());
    }
    // Bytes left over after the last instruction make the image malformed.
    if (!r.done()) throw Malformed();
  } catch (const Malformed&) {
    if (why) *why = "the code image is malformed";
    return false;
  }
  // Only a verified program replaces out; on any failure out is left as it was.
  if (!Verify(p, why)) return false;
  out = std::move(p);
  return true;
}

}  // namespace basic
