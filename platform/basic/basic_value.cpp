/*
 * Allocates counted strings and arrays, converts values, and applies the BASIC operators to script
 * values. Each arithmetic operand is reduced to a Num rank (Integer 1, Long 2, Single 3, Double
 * 4). The higher rank of the two operands picks both how the result is computed and its type, and
 * overflow of that type raises an error instead of wrapping. A string or array records the Heap
 * that was active when it was made, and gives its bytes back to that same heap when its last
 * reference goes.
 */
#include "basic_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "basic_error.h"
#include "basic_numeric.h"
#include "basic_program.h"

namespace basic {
namespace {

// Each thread has its own active heap. It is null outside a run, so strings and arrays made then
// record no heap and are never counted.
thread_local Heap* activeHeap = nullptr;

// The one empty string, shared and never freed.
StrObj* EmptyString() {
  // It starts with a reference of its own and has no heap, so sharing it costs nothing against any
  // cap.
  static StrObj empty{1, nullptr, std::string()};
  return &empty;
}

// A NaN result, as from pow(-8, 0.5), raises invalid call; an infinite one raises overflow. A
// finite value is returned so callers can wrap the call.
double CheckFinite(double v) {
  if (std::isnan(v)) throw BasicError(kErrInvalidCall);
  if (std::isinf(v)) throw BasicError(kErrOverflow);
  return v;
}

int32_t RoundToLong(double v) {
  double r = std::nearbyint(v);  // the default rounding mode rounds half to even
  // The range test is written negated so that NaN, which fails every comparison, also raises
  // overflow. Examples: 2.5 rounds to 2, 3.5 to 4, and 2147483647.6 rounds to 2147483648 and
  // overflows.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw BasicError(kErrOverflow);
  return static_cast<int32_t>(r);
}

// An operand of arithmetic: rank 1 Integer, 2 Long, 3 Single, 4 Double.
struct Num {
  int rank;
  int64_t i;
  double d;
};

Num ToNum(const Value& v) {
  switch (v.type) {
    // Empty counts as an Integer zero. A Boolean counts as the Integer it stores: -1 for True, 0
    // for False.
    case VType::Empty: return {1, 0, 0};
    case VType::Integer:
    case VType::Boolean: return {1, v.i, double(v.i)};
    case VType::Long: return {2, v.i, double(v.i)};
    case VType::Single: return {3, 0, v.f};
    case VType::Double: return {4, 0, v.d};
    // A numeric text is always a Double of rank 4, so "2" * 3 computed here gives Double 6.
    case VType::String: {
      double d;
      if (!ParseNumber(v.text(), d)) throw BasicError(kErrTypeMismatch);
      return {4, 0, d};
    }
    case VType::Null: throw BasicError(kErrInvalidUseOfNull);
    case VType::Ref: return ToNum(*v.ref);
    default: throw BasicError(kErrTypeMismatch);
  }
}

// The exact int64 result is checked against the range of its type. Integer 200 * 200 = 40000
// raises overflow, while the same product with one Long operand gives Long 40000.
Value IntegerResult(int rank, int64_t r) {
  if (rank == 1) {
    if (r < -32768 || r > 32767) throw BasicError(kErrOverflow);
    return Value::Integer(int32_t(r));
  }
  if (r < INT32_MIN || r > INT32_MAX) throw BasicError(kErrOverflow);
  return Value::Long(int32_t(r));
}

Value FloatResult(int rank, double r) {
  CheckFinite(r);
  if (rank == 3) {
    // A result of rank 3 must fit a float, so 3E+38 + 3E+38 from two Singles raises overflow.
    if (std::fabs(r) > std::numeric_limits<float>::max()) throw BasicError(kErrOverflow);
    return Value::Single(float(r));
  }
  return Value::Double(r);
}

// Mul is the default case. Ranks 1 and 2 compute in int64, where even the product of two Longs
// fits, and ranks 3 and 4 compute in double. For example, Integer 3 + Single 0.5 has rank 3 and
// gives Single 3.5.
Value Arithmetic(BinOp op, const Value& a, const Value& b) {
  Num x = ToNum(a), y = ToNum(b);
  int rank = std::max(x.rank, y.rank);
  if (rank <= 2) {
    switch (op) {
      case BinOp::Add: return IntegerResult(rank, x.i + y.i);
      case BinOp::Sub: return IntegerResult(rank, x.i - y.i);
      default: return IntegerResult(rank, x.i * y.i);
    }
  }
  switch (op) {
    case BinOp::Add: return FloatResult(rank, x.d + y.d);
    case BinOp::Sub: return FloatResult(rank, x.d - y.d);
    default: return FloatResult(rank, x.d * y.d);
  }
}

Value Divide(const Value& a, const Value& b) {
  Num x = ToNum(a), y = ToNum(b);
  // ToNum copies integers into d, so d holds the value for every rank. Dividing 0 by 0 raises
  // overflow; any other zero divisor raises division by zero.
  if (y.d == 0) throw BasicError(x.d == 0 ? kErrOverflow : kErrDivisionByZero);
  // Integer and Long quotients are Double, so 7 / 2 gives 3.5. Only a highest rank of Single gives
  // a Single.
  return FloatResult(std::max(x.rank, y.rank) == 3 ? 3 : 4, x.d / y.d);
}

Value IntegerDivide(BinOp op, const Value& a, const Value& b) {
  int rank = std::max(ToNum(a).rank, ToNum(b).rank) == 1 ? 1 : 2;
  int64_t x = ToLong(a), y = ToLong(b);
  if (y == 0) throw BasicError(kErrDivisionByZero);
  return IntegerResult(rank, op == BinOp::IntDiv ? x / y : x % y);
}

Value Logical(BinOp op, const Value& a, const Value& b) {
  const Value& x = a.deref();
  const Value& y = b.deref();
  // Only two Booleans give a Boolean. True And 1 is Integer 1.
  bool boolean = x.type == VType::Boolean && y.type == VType::Boolean;
  int rank = std::max(ToNum(x).rank, ToNum(y).rank) == 1 ? 1 : 2;
  int32_t p = ToLong(x), q = ToLong(y), r = 0;
  switch (op) {
    case BinOp::And: r = p & q; break;
    case BinOp::Or: r = p | q; break;
    case BinOp::Xor: r = p ^ q; break;
    case BinOp::Eqv: r = ~(p ^ q); break;
    // Imp is (Not p) Or q bitwise, so True Imp False is 0 Or 0, which is False.
    default: r = ~p | q; break;
  }
  if (boolean) return Value::Bool(r != 0);
  return rank == 1 ? Value::Integer(int16_t(r)) : Value::Long(r);
}

}  // namespace

// Testing bytes > cap first keeps cap - bytes from wrapping. With cap 100 and used 90, take(20)
// fails and used stays 90.
void Heap::take(size_t bytes) {
  if (bytes > cap || used > cap - bytes) throw BasicError(kErrOutOfMemory);
  used += bytes;
}

Heap* ActiveHeap() { return activeHeap; }
void SetActiveHeap(Heap* heap) { activeHeap = heap; }

// A non-empty text is counted before it is allocated, so a failed take allocates nothing. The heap
// is stored in the string, so the bytes go back to that heap even if the active heap has changed
// since.
Value Value::Str(std::string text) {
  StrObj* s = EmptyString();
  if (text.empty()) {
    ++s->refs;
  } else {
    Heap* heap = activeHeap;
    if (heap) heap->take(sizeof(StrObj) + text.size());
    s = new StrObj{1, heap, std::move(text)};
  }
  Value r;
  r.type = VType::String;
  r.s = s;
  return r;
}

const std::string& Value::text() const { return s->text; }

void Value::freeString(StrObj* s) {
  if (s->heap) s->heap->give(sizeof(StrObj) + s->text.size());
  delete s;
}

void Value::freeArray(ArrObj* a) {
  if (a->heap) a->heap->give(a->bytes);
  delete a;
}

// Bounds are inclusive. Lower 1 and upper 0 gives an empty dimension, but an upper bound below
// lower - 1 raises subscript out of range. For example, (0 to 9, 1 to 3) gives 30 elements.
Value MakeArray(VType elem, int dims, const int32_t* lower, const int32_t* upper) {
  if (dims < 1 || dims > kMaxDimensions) throw BasicError(kErrSubscript);
  uint64_t total = 1;
  // The total is capped at what 2^40 bytes of Values would hold, checked after each dimension.
  const uint64_t limit = (uint64_t(1) << 40) / sizeof(Value);
  for (int k = 0; k < dims; ++k) {
    int64_t n = int64_t(upper[k]) - lower[k] + 1;
    if (n < 0) throw BasicError(kErrSubscript);
    total *= uint64_t(n);
    if (total > limit) throw BasicError(kErrOutOfMemory);
  }
  size_t bytes = sizeof(ArrObj) + size_t(total) * sizeof(Value);
  Heap* heap = activeHeap;
  if (heap) heap->take(bytes);
  Value fill;
  // Object is converted as Variant here so that Empty does not raise a mismatch, and is then
  // replaced by Nothing. String elements all share the empty string.
  if (elem != VType::Variant) fill = Coerce(Value(), elem == VType::Object ? VType::Variant : elem);
  if (elem == VType::Object) fill = Value::Nothing();
  auto* a = new ArrObj{1, heap, elem, dims, {}, {}, {}, bytes};
  for (int k = 0; k < dims; ++k) a->lower[k] = lower[k], a->count[k] = upper[k] - lower[k] + 1;
  a->items.assign(size_t(total), fill);
  Value r;
  r.type = VType::Array;
  r.a = a;
  return r;
}

ArrObj* OwnArray(Value& v) {
  ArrObj* a = v.a;
  // A sole reference is written in place. A shared array is copied, counted on the current active
  // heap, and the copy takes that heap.
  if (a->refs == 1) return a;
  Heap* heap = activeHeap;
  if (heap) heap->take(a->bytes);
  auto* copy = new ArrObj(*a);
  copy->refs = 1;
  copy->heap = heap;
  Value r;
  r.type = VType::Array;
  r.a = copy;
  // The assignment drops v's reference to the original, which the other holders keep.
  v = std::move(r);
  return copy;
}

// Elements are stored row-major, last index fastest. With lower {1, 0}, count {3, 4} and indices
// (2, 3), the offsets are 1 and 3, so flat = (0 * 3 + 1) * 4 + 3 = 7.
size_t ElementIndex(const ArrObj& a, const Value* indices, int n) {
  if (n != a.dims) throw BasicError(kErrSubscript);
  size_t flat = 0;
  for (int k = 0; k < n; ++k) {
    int64_t at = int64_t(ToLong(indices[k])) - a.lower[k];
    if (at < 0 || at >= a.count[k]) throw BasicError(kErrSubscript);
    flat = flat * size_t(a.count[k]) + size_t(at);
  }
  return flat;
}

bool ParseNumber(const std::string& text, double& out) {
  size_t p = 0, n = text.size();
  while (p < n && (text[p] == ' ' || text[p] == '\t')) ++p;
  size_t end = n;
  while (end > p && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  if (p == end) return false;
  std::string body = text.substr(p, end - p);
  if (body.size() > 2 && body[0] == '&' && (body[1] == 'H' || body[1] == 'h' || body[1] == 'O' || body[1] == 'o')) {
    int base = (body[1] == 'H' || body[1] == 'h') ? 16 : 8;
    char* stop = nullptr;
    unsigned long long v = std::strtoull(body.c_str() + 2, &stop, base);
    if (*stop || v > 0xFFFFFFFFull) return false;
    // Values up to 16 bits read as a signed Integer and larger ones as a signed Long. So &HFFFF
    // gives -1, &H10000 gives 65536, and &HFFFFFFFF gives -1.
    out = v <= 0xFFFF ? double(int16_t(v)) : double(int32_t(uint32_t(v)));
    return true;
  }
  // Only digits, the point, exponent letters and signs get through, which refuses the hexadecimal
  // and infinity forms that strtod would accept.
  for (char c : body)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
      return false;
  char* stop = nullptr;
  out = std::strtod(body.c_str(), &stop);
  return *stop == 0 && std::isfinite(out);
}

// %G drops trailing zeros and uses an exponent once the exponent reaches the digit count. With 15
// digits, 1E20 gives "1E+20".
std::string NumberText(double v, int digits) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*G", digits, v);
  return buf;
}

double ToDouble(const Value& v) {
  if (v.type == VType::Double) return v.d;
  Num n = ToNum(v);
  return n.rank <= 2 ? double(n.i) : n.d;
}

int32_t ToLong(const Value& v) {
  switch (v.type) {
    case VType::Integer:
    case VType::Long:
    case VType::Boolean: return v.i;
    case VType::Empty: return 0;
    case VType::Ref: return ToLong(*v.ref);
    default: return RoundToLong(ToNum(v).d);
  }
}

// The value is rounded before the range check, so 32767.4 gives 32767 but 32767.5 overflows.
int16_t ToInteger(const Value& v) {
  int32_t r = ToLong(v);
  if (r < -32768 || r > 32767) throw BasicError(kErrOverflow);
  return int16_t(r);
}

// True and False match in any case. Any other text must be numeric, so "0" is False and "yes"
// raises type mismatch.
bool ToBool(const Value& v) {
  const Value& x = v.deref();
  if (x.type == VType::String) {
    const std::string& t = x.text();
    if (Lower(t) == "true") return true;
    if (Lower(t) == "false") return false;
  }
  return ToDouble(x) != 0;
}

std::string ToText(const Value& v) {
  switch (v.type) {
    case VType::Empty: return std::string();
    case VType::String: return v.text();
    case VType::Integer:
    case VType::Long: return std::to_string(v.i);
    case VType::Single: return NumberText(v.f, 7);
    case VType::Double: return NumberText(v.d, 15);
    case VType::Boolean: return v.i ? "True" : "False";
    case VType::Null: throw BasicError(kErrInvalidUseOfNull);
    case VType::Ref: return ToText(*v.ref);
    default: throw BasicError(kErrTypeMismatch);
  }
}

Value Coerce(const Value& value, VType to) {
  const Value& v = value.deref();
  if (v.type == to) return v;
  switch (to) {
    case VType::Integer: return Value::Integer(ToInteger(v));
    case VType::Long: return Value::Long(ToLong(v));
    case VType::Single: return FloatResult(3, ToDouble(v));
    case VType::Double: return Value::Double(ToDouble(v));
    case VType::String: return Value::Str(ToText(v));
    case VType::Boolean: return Value::Bool(ToBool(v));
    case VType::Object:
      if (v.type != VType::Object) throw BasicError(kErrTypeMismatch);
      return v;
    default: return v;
  }
}

int Compare(const Value& a, const Value& b) {
  const Value& x = a.deref();
  const Value& y = b.deref();
  bool xs = x.type == VType::String || x.type == VType::Empty;
  bool ys = y.type == VType::String || y.type == VType::Empty;
  // Empty compares as the empty text here, so Empty = "" holds. Two Empties fall through and
  // compare as the numbers 0 and 0.
  if (xs && ys && (x.type == VType::String || y.type == VType::String)) {
    int c = ToText(x).compare(ToText(y));
    return (c > 0) - (c < 0);
  }
  if (x.type == VType::Object || y.type == VType::Object) throw BasicError(kErrTypeMismatch);
  // A number and a text that is not one: numbers sort first.
  double n;
  // A numeric text against a number compares as a number, so "10" > 9 holds.
  if (x.type == VType::String && !ParseNumber(x.text(), n)) return 1;
  if (y.type == VType::String && !ParseNumber(y.text(), n)) return -1;
  double p = ToDouble(x), q = ToDouble(y);
  return (p > q) - (p < q);
}

Value Binary(BinOp op, const Value& a, const Value& b) {
  Value out;
  if (FastBinary(op, a, b, out)) return out;
  const Value& x = a.deref();
  const Value& y = b.deref();
  switch (op) {
    case BinOp::Add:
      // A String plus a number adds them as numbers.
      if (x.type == VType::String && y.type == VType::String) return Value::Str(x.text() + y.text());
      [[fallthrough]];
    case BinOp::Sub:
    case BinOp::Mul: return Arithmetic(op, x, y);
    case BinOp::Div: return Divide(x, y);
    case BinOp::IntDiv:
    case BinOp::Mod: return IntegerDivide(op, x, y);
    case BinOp::Pow: return Value::Double(CheckFinite(std::pow(ToDouble(x), ToDouble(y))));
    case BinOp::Concat:
      // & treats Null as empty, so Null & "a" is "a".
      return Value::Str((x.type == VType::Null ? std::string() : ToText(x)) +
                        (y.type == VType::Null ? std::string() : ToText(y)));
    case BinOp::Eq: return Value::Bool(Compare(x, y) == 0);
    case BinOp::Ne: return Value::Bool(Compare(x, y) != 0);
    case BinOp::Lt: return Value::Bool(Compare(x, y) < 0);
    case BinOp::Le: return Value::Bool(Compare(x, y) <= 0);
    case BinOp::Gt: return Value::Bool(Compare(x, y) > 0);
    case BinOp::Ge: return Value::Bool(Compare(x, y) >= 0);
    case BinOp::Is:
      if (x.type != VType::Object || y.type != VType::Object) throw BasicError(kErrObjectRequired);
      return Value::Bool(x.obj == y.obj);
    default: return Logical(op, x, y);
  }
}

Value Negate(const Value& value) {
  const Value& v = value.deref();
  switch (v.type) {
    case VType::Double: return Value::Double(-v.d);
    case VType::Single: return Value::Single(-v.f);
    // Negation runs in int64, so Integer -(-32768) raises overflow.
    case VType::Long: return IntegerResult(2, -int64_t(v.i));
    case VType::Empty: return Value::Integer(0);
    case VType::Integer:
    case VType::Boolean: return IntegerResult(1, -int64_t(v.i));
    default: return Value::Double(-ToDouble(v));
  }
}

Value Not(const Value& value) {
  const Value& v = value.deref();
  if (v.type == VType::Boolean) return Value::Bool(v.i == 0);
  // Empty holds zero bits, so Not Empty is Integer -1.
  if (v.type == VType::Integer || v.type == VType::Empty) return Value::Integer(int16_t(~v.i));
  return Value::Long(~ToLong(v));
}

const char* TypeNameOf(VType t) {
  switch (t) {
    case VType::Empty: return "Empty";
    case VType::Null: return "Null";
    case VType::Integer: return "Integer";
    case VType::Long: return "Long";
    case VType::Single: return "Single";
    case VType::Double: return "Double";
    case VType::String: return "String";
    case VType::Object: return "Object";
    case VType::Missing: return "Error";
    case VType::Boolean: return "Boolean";
    default: return "Variant";
  }
}

}  // namespace basic
