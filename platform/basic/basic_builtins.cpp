#include "basic_builtins.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "basic_error.h"
#include "basic_format.h"
#include "basic_program.h"

namespace basic {
namespace {

using Args = const Value*;

// A text of n bytes is only built when the heap can take it.
size_t TextLength(const Value& v) {
  int32_t n = ToLong(v);
  // A negative length is an invalid call.
  if (n < 0) throw BasicError(kErrInvalidCall);
  Heap* heap = ActiveHeap();
  // A length beyond the heap's remaining room is refused before the text is built: with a cap of
  // 1000 and 990 used, 11 is refused. Without an active heap, any non-negative length passes.
  if (heap && size_t(n) > heap->cap - heap->used) throw BasicError(kErrOutOfMemory);
  return size_t(n);
}

std::string Text(const Value& v) { return ToText(v); }

Value Len(BuiltinState&, Args a, int32_t) { return Value::Long(int32_t(Text(a[0]).size())); }
// substr clips a length past the end, so asking for 5 bytes of a 2-byte text gives both bytes.
Value Left(BuiltinState&, Args a, int32_t) { return Value::Str(Text(a[0]).substr(0, TextLength(a[1]))); }
Value Right(BuiltinState&, Args a, int32_t) {
  std::string s = Text(a[0]);
  // n is clipped to the text size, so the start s.size() - n cannot wrap.
  size_t n = std::min(TextLength(a[1]), s.size());
  return Value::Str(s.substr(s.size() - n));
}
Value Mid(BuiltinState&, Args a, int32_t n) {
  std::string s = Text(a[0]);
  int32_t start = ToLong(a[1]);
  // The start is 1-based: start 3 of "abcdef" gives "cdef", or "cd" with a length of 2. A start
  // past the end gives an empty text.
  if (start < 1) throw BasicError(kErrInvalidCall);
  if (size_t(start) > s.size()) return Value::Str("");
  size_t len = n > 2 ? TextLength(a[2]) : s.size();
  return Value::Str(s.substr(size_t(start - 1), len));
}

std::string Folded(const std::string& s, bool text) { return text ? Lower(s) : s; }

Value InStr(BuiltinState&, Args a, int32_t n) {
  int32_t start = 1;
  // With three or more arguments, the first is the start and the rest shift down by one, so a[2]
  // below is the compare mode only in the four-argument form.
  if (n >= 3) start = ToLong(a[0]), ++a, --n;
  if (start < 1) throw BasicError(kErrInvalidCall);
  // Compare mode 1 lowercases both texts for a case-insensitive search.
  bool text = n >= 3 && ToLong(a[2]) == 1;
  std::string s = Folded(Text(a[0]), text), find = Folded(Text(a[1]), text);
  // A start one past the end is still searched, so an empty pattern finds that position; beyond it
  // the result is 0.
  if (size_t(start) > s.size() + 1) return Value::Long(0);
  size_t at = s.find(find, size_t(start - 1));
  // The position is 1-based, and 0 means not found.
  return Value::Long(at == std::string::npos ? 0 : int32_t(at + 1));
}

Value LCase(BuiltinState&, Args a, int32_t) { return Value::Str(Lower(Text(a[0]))); }
Value UCase(BuiltinState&, Args a, int32_t) {
  std::string s = Text(a[0]);
  for (char& ch : s) {
    auto c = static_cast<unsigned char>(ch);
    // Lower-case ASCII letters and bytes 0xE0 through 0xFE other than 0xF7 drop by 32; every other
    // byte is kept.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) ch = char(c - 32);
  }
  return Value::Str(s);
}
Value Trimmed(Args a, bool left, bool right) {
  std::string s = Text(a[0]);
  size_t b = 0, e = s.size();
  // Only the space character is trimmed; tabs and line breaks stay.
  if (left) while (b < e && s[b] == ' ') ++b;
  if (right) while (e > b && s[e - 1] == ' ') --e;
  return Value::Str(s.substr(b, e - b));
}
Value Trim(BuiltinState&, Args a, int32_t) { return Trimmed(a, true, true); }
Value LTrim(BuiltinState&, Args a, int32_t) { return Trimmed(a, true, false); }
Value RTrim(BuiltinState&, Args a, int32_t) { return Trimmed(a, false, true); }
Value Space(BuiltinState&, Args a, int32_t) { return Value::Str(std::string(TextLength(a[0]), ' ')); }
Value String(BuiltinState&, Args a, int32_t) {
  size_t n = TextLength(a[0]);
  const Value& c = a[1].deref();
  int32_t code;
  // A string gives its first byte, and an empty one is an invalid call; a number keeps its low 8
  // bits, so 321 gives 65.
  if (c.type == VType::String) {
    if (c.text().empty()) throw BasicError(kErrInvalidCall);
    code = static_cast<unsigned char>(c.text()[0]);
  } else {
    code = ToLong(c) & 0xFF;
  }
  return Value::Str(std::string(n, char(code)));
}
Value Chr(BuiltinState&, Args a, int32_t) {
  int32_t code = ToLong(a[0]);
  if (code < 0 || code > 255) throw BasicError(kErrInvalidCall);
  return Value::Str(std::string(1, char(code)));
}
Value Asc(BuiltinState&, Args a, int32_t) {
  std::string s = Text(a[0]);
  if (s.empty()) throw BasicError(kErrInvalidCall);
  // The first byte is read unsigned, so codes above 127 stay positive.
  return Value::Integer(static_cast<unsigned char>(s[0]));
}
Value Str(BuiltinState&, Args a, int32_t) {
  const Value& v = a[0].deref();
  // A string argument is first read as a Double; non-negative results get a leading space, so 5
  // gives " 5" and -5 gives "-5".
  std::string t = ToText(v.type == VType::String ? Value::Double(ToDouble(v)) : v);
  return Value::Str(t[0] == '-' ? t : " " + t);
}

// The number at the start of a text, blanks ignored, as Val reads it.
Value Val(BuiltinState&, Args a, int32_t) {
  std::string s;
  // Blanks, tabs and line breaks are removed everywhere before parsing, so digits separated by
  // spaces join up.
  for (char c : Text(a[0]))
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
  if (s.size() > 1 && s[0] == '&') {
    // After a leading '&', the first two characters are kept as they are and hex digits are added
    // after them; when ParseNumber rejects the result, the value is 0.
    size_t k = 2;
    while (k < s.size() && std::isxdigit(static_cast<unsigned char>(s[k]))) ++k;
    double v;
    return Value::Double(ParseNumber(s.substr(0, k), v) ? v : 0);
  }
  // Otherwise, the longest prefix of sign, digits and fraction is taken, and whatever follows it
  // is ignored.
  size_t k = 0;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
  while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
  if (k < s.size() && s[k] == '.') {
    ++k;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
  }
  // An exponent marker counts only when a digit follows its optional sign, and it is rewritten to
  // 'e' for strtod, so "1.5D2" reads as 150.
  if (k < s.size() && (s[k] == 'e' || s[k] == 'E' || s[k] == 'd' || s[k] == 'D')) {
    size_t e = k + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    if (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) {
      s[k] = 'e';
      k = e;
      while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
    }
  }
  // A prefix with no digits converts to 0.
  double v = std::strtod(s.substr(0, k).c_str(), nullptr);
  // An infinite result, such as from a huge exponent, is an overflow error.
  if (!std::isfinite(v)) throw BasicError(kErrOverflow);
  return Value::Double(v);
}

Value Format(BuiltinState&, Args a, int32_t n) { return Value::Str(FormatValue(a[0], n > 1 ? Text(a[1]) : "")); }
Value StrComp(BuiltinState&, Args a, int32_t n) {
  bool text = n > 2 && ToLong(a[2]) == 1;
  int c = Folded(Text(a[0]), text).compare(Folded(Text(a[1]), text));
  // The comparison collapses to -1, 0 or 1.
  return Value::Integer((c > 0) - (c < 0));
}
Value Radix(Args a, const char* form) {
  const Value& v = a[0].deref();
  int32_t n = ToLong(v);
  // Integer, Boolean and Empty values, and negatives down to -32768 of any type but Long, print as
  // 16 bits: an Integer -1 gives FFFF, while a Long -1 gives FFFFFFFF.
  bool narrow = (v.type == VType::Integer || v.type == VType::Boolean || v.type == VType::Empty) ||
                (n >= -32768 && n < 0 && v.type != VType::Long);
  uint32_t bits = narrow && n < 0 ? uint32_t(uint16_t(n)) : uint32_t(n);
  char buf[16];
  std::snprintf(buf, sizeof buf, form, bits);
  return Value::Str(buf);
}
Value Hex(BuiltinState&, Args a, int32_t) { return Radix(a, "%X"); }
Value Oct(BuiltinState&, Args a, int32_t) { return Radix(a, "%o"); }
Value CInt(BuiltinState&, Args a, int32_t) { return Coerce(a[0], VType::Integer); }
Value CLng(BuiltinState&, Args a, int32_t) { return Coerce(a[0], VType::Long); }
Value CSng(BuiltinState&, Args a, int32_t) { return Coerce(a[0], VType::Single); }
Value CDbl(BuiltinState&, Args a, int32_t) { return Coerce(a[0], VType::Double); }
Value CStr(BuiltinState&, Args a, int32_t) { return Coerce(a[0], VType::String); }
Value CBool(BuiltinState&, Args a, int32_t) { return Coerce(a[0], VType::Boolean); }

// Int and Fix keep an integral type and round a fractional one.
Value Rounded(Args a, double (*how)(double)) {
  const Value& v = a[0].deref();
  // Integer and Long values come back unchanged, Boolean becomes an Integer and Empty becomes 0. A
  // Single rounds as a Single, and anything else rounds as a Double.
  switch (v.type) {
    case VType::Integer:
    case VType::Long: return v;
    case VType::Boolean: return Value::Integer(v.i);
    case VType::Empty: return Value::Integer(0);
    case VType::Single: return Value::Single(float(how(v.f)));
    default: return Value::Double(how(ToDouble(v)));
  }
}
// floor rounds toward minus infinity and trunc toward zero, so -2.5 gives -3 for Int and -2 for
// Fix.
Value Int(BuiltinState&, Args a, int32_t) { return Rounded(a, std::floor); }
Value Fix(BuiltinState&, Args a, int32_t) { return Rounded(a, std::trunc); }
Value Abs(BuiltinState&, Args a, int32_t) {
  const Value& v = a[0].deref();
  // Numeric, Boolean and Empty values go through Negate when negative, and a non-negative Boolean
  // becomes an Integer; other values are converted to Double.
  if (v.isNumber() || v.type == VType::Boolean || v.type == VType::Empty)
    return Compare(v, Value::Integer(0)) < 0 ? Negate(v) : (v.type == VType::Boolean ? Value::Integer(v.i) : Value(v));
  return Value::Double(std::fabs(ToDouble(v)));
}
Value Sgn(BuiltinState&, Args a, int32_t) {
  double x = ToDouble(a[0]);
  return Value::Integer((x > 0) - (x < 0));
}
double Checked(double r) {
  // NaN from an out-of-domain argument, such as the square root of -1, is an invalid call, and an
  // infinite result is an overflow.
  if (std::isnan(r)) throw BasicError(kErrInvalidCall);
  if (std::isinf(r)) throw BasicError(kErrOverflow);
  return r;
}
Value Sqr(BuiltinState&, Args a, int32_t) { return Value::Double(Checked(std::sqrt(ToDouble(a[0])))); }
Value Exp(BuiltinState&, Args a, int32_t) { return Value::Double(Checked(std::exp(ToDouble(a[0])))); }
Value Log(BuiltinState&, Args a, int32_t) {
  double x = ToDouble(a[0]);
  // Zero and negatives are rejected before computing the logarithm.
  if (x <= 0) throw BasicError(kErrInvalidCall);
  return Value::Double(std::log(x));
}
Value Sin(BuiltinState&, Args a, int32_t) { return Value::Double(Checked(std::sin(ToDouble(a[0])))); }
Value Cos(BuiltinState&, Args a, int32_t) { return Value::Double(Checked(std::cos(ToDouble(a[0])))); }
Value Tan(BuiltinState&, Args a, int32_t) { return Value::Double(Checked(std::tan(ToDouble(a[0])))); }
Value Atn(BuiltinState&, Args a, int32_t) { return Value::Double(std::atan(ToDouble(a[0]))); }

// The classic 24-bit generator: x = (x * 1140671485 + 12820163) mod 2^24.
Value Rnd(BuiltinState& st, Args a, int32_t n) {
  // No argument acts as 1, and zero repeats the last value without advancing the seed.
  double x = n > 0 ? ToDouble(a[0]) : 1;
  if (x == 0) return Value::Single(float(st.last));
  // A negative argument reseeds from its Single bit pattern folded to 24 bits, so the same
  // negative number always restarts the same sequence.
  if (x < 0) {
    float f = float(x);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    st.seed = (bits + (bits >> 24)) & 0xFFFFFF;
  }
  st.seed = (st.seed * 1140671485u + 12820163u) & 0xFFFFFF;
  // The 24-bit seed divided by 2^24 lies in [0, 1).
  st.last = st.seed / 16777216.0;
  return Value::Single(float(st.last));
}
double SecondsToday() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  double s = std::chrono::duration<double>(now).count();
  // The system clock's seconds, modulo one day.
  return std::fmod(s, 86400.0);
}
Value Randomize(BuiltinState& st, Args a, int32_t n) {
  double x = n > 0 ? ToDouble(a[0]) : SecondsToday();
  // The argument times 1000 is truncated to 24 bits and XORed with the old seed's low byte alone.
  // With a seed of 0x123456 and an argument of 2, bits are 0x7D0 and the new seed is 0x786.
  uint32_t bits = uint32_t(int64_t(x * 1000) & 0xFFFFFF);
  st.seed = (st.seed & 0xFF) ^ bits;
  return Value();
}
Value Timer(BuiltinState&, Args, int32_t) { return Value::Single(float(SecondsToday())); }
Value IsNumeric(BuiltinState&, Args a, int32_t) {
  const Value& v = a[0].deref();
  double d;
  // A string counts as numeric only when ParseNumber accepts it.
  return Value::Bool(v.isNumber() || v.type == VType::Boolean || v.type == VType::Empty ||
                     (v.type == VType::String && ParseNumber(v.text(), d)));
}
Value IsEmpty(BuiltinState&, Args a, int32_t) { return Value::Bool(a[0].deref().type == VType::Empty); }
Value IsObject(BuiltinState&, Args a, int32_t) { return Value::Bool(a[0].deref().type == VType::Object); }
Value IsMissing(BuiltinState&, Args a, int32_t) { return Value::Bool(a[0].deref().type == VType::Missing); }
Value TypeName(BuiltinState& st, Args a, int32_t) {
  const Value& v = a[0].deref();
  // An array is named by its element type plus "()", and an object is named by its class through
  // the host, or "Nothing" when it holds no object.
  if (v.type == VType::Array) return Value::Str(std::string(TypeNameOf(v.a->elem)) + "()");
  if (v.type == VType::Object) return Value::Str(v.obj ? st.host->className(v.cls) : "Nothing");
  return Value::Str(TypeNameOf(v.type));
}
Value VarType(BuiltinState&, Args a, int32_t) {
  const Value& v = a[0].deref();
  // An array reports 8192 plus its element type code.
  if (v.type == VType::Array) return Value::Integer(8192 + int32_t(v.a->elem));
  return Value::Integer(int32_t(v.type));
}
Value Bound(Args a, int32_t n, bool upper) {
  const Value& v = a[0].deref();
  // An Empty value is a subscript error, and any other non-array is a type mismatch.
  if (v.type != VType::Array) throw BasicError(v.type == VType::Empty ? kErrSubscript : kErrTypeMismatch);
  // The dimension defaults to 1 and counts from 1; the upper bound is the lower bound plus the
  // count minus 1, so lower 0 and count 5 give 4.
  int32_t d = n > 1 ? ToLong(a[1]) : 1;
  if (d < 1 || d > v.a->dims) throw BasicError(kErrSubscript);
  int32_t lo = v.a->lower[d - 1];
  return Value::Long(upper ? lo + v.a->count[d - 1] - 1 : lo);
}
Value LBound(BuiltinState&, Args a, int32_t n) { return Bound(a, n, false); }
Value UBound(BuiltinState&, Args a, int32_t n) { return Bound(a, n, true); }
Value MsgBox(BuiltinState& st, Args a, int32_t n) {
  // The buttons default to 0 and the title to an empty text.
  int32_t buttons = n > 1 ? ToLong(a[1]) : 0;
  return Value::Integer(st.host->messageBox(Text(a[0]), buttons, n > 2 ? Text(a[2]) : std::string()));
}
Value InputBox(BuiltinState& st, Args a, int32_t n) {
  return Value::Str(st.host->inputBox(Text(a[0]), n > 1 ? Text(a[1]) : std::string(), n > 2 ? Text(a[2]) : std::string()));
}
Value Beep(BuiltinState& st, Args, int32_t) {
  st.host->beep();
  return Value();
}
Value DoEvents(BuiltinState& st, Args, int32_t) {
  st.host->yield();
  return Value::Integer(0);
}
Value Error(BuiltinState&, Args a, int32_t n) {
  int32_t number = n > 0 ? ToLong(a[0]) : 0;
  // No argument, or 0, gives an empty text.
  return Value::Str(number == 0 ? std::string() : ErrorMessage(number));
}

// Indexed by what FindBuiltin returns; each entry gives the name, the minimum and maximum argument
// counts, and the function.
const BuiltinInfo kBuiltins[] = {
    {"len", 1, 1, Len}, {"left", 2, 2, Left}, {"right", 2, 2, Right}, {"mid", 2, 3, Mid},
    {"instr", 2, 4, InStr}, {"lcase", 1, 1, LCase}, {"ucase", 1, 1, UCase}, {"trim", 1, 1, Trim},
    {"ltrim", 1, 1, LTrim}, {"rtrim", 1, 1, RTrim}, {"space", 1, 1, Space}, {"string", 2, 2, String},
    {"chr", 1, 1, Chr}, {"asc", 1, 1, Asc}, {"str", 1, 1, Str}, {"val", 1, 1, Val},
    {"format", 1, 2, Format}, {"strcomp", 2, 3, StrComp}, {"hex", 1, 1, Hex}, {"oct", 1, 1, Oct},
    {"cint", 1, 1, CInt}, {"clng", 1, 1, CLng}, {"csng", 1, 1, CSng}, {"cdbl", 1, 1, CDbl},
    {"cstr", 1, 1, CStr}, {"cbool", 1, 1, CBool}, {"int", 1, 1, Int}, {"fix", 1, 1, Fix},
    {"abs", 1, 1, Abs}, {"sgn", 1, 1, Sgn}, {"sqr", 1, 1, Sqr}, {"exp", 1, 1, Exp},
    {"log", 1, 1, Log}, {"sin", 1, 1, Sin}, {"cos", 1, 1, Cos}, {"tan", 1, 1, Tan},
    {"atn", 1, 1, Atn}, {"rnd", 0, 1, Rnd}, {"randomize", 0, 1, Randomize}, {"timer", 0, 0, Timer},
    {"isnumeric", 1, 1, IsNumeric}, {"isempty", 1, 1, IsEmpty}, {"isobject", 1, 1, IsObject},
    {"ismissing", 1, 1, IsMissing}, {"typename", 1, 1, TypeName}, {"vartype", 1, 1, VarType},
    {"lbound", 1, 2, LBound}, {"ubound", 1, 2, UBound}, {"msgbox", 1, 3, MsgBox},
    {"inputbox", 1, 3, InputBox}, {"beep", 0, 0, Beep}, {"doevents", 0, 0, DoEvents}, {"error", 0, 1, Error},
};

}  // namespace

int32_t FindBuiltin(const std::string& name) {
  // A trailing '$' is dropped, so "left$" finds the "left" entry; the match is otherwise exact and
  // found by a linear scan.
  std::string key = !name.empty() && name.back() == '$' ? name.substr(0, name.size() - 1) : name;
  for (int32_t k = 0; k < BuiltinCount(); ++k)
    if (key == kBuiltins[k].name) return k;
  return -1;
}

// The id is not checked, so it must lie below BuiltinCount.
const BuiltinInfo& BuiltinAt(int32_t id) { return kBuiltins[id]; }
int32_t BuiltinCount() { return int32_t(sizeof kBuiltins / sizeof kBuiltins[0]); }

}  // namespace basic
