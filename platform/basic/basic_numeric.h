#pragma once
// The fast path of the operators on plain numbers: arithmetic and
// comparisons of two Integer, Long or Double values with a Double among
// them (in Double), or of two Longs (in Long). The general operators try it
// first, and so does the machine before it calls them.
#include <cmath>
#include <cstdint>

#include "basic_value.h"

namespace basic {

inline void SetBool(Value& v, bool b) { v.type = VType::Boolean, v.i = b ? -1 : 0; }

inline bool Numeric(VType t) { return t == VType::Integer || t == VType::Long || t == VType::Double; }
inline double AsDouble(const Value& v) { return v.type == VType::Double ? v.d : double(v.i); }

// A number result written over a value that holds no counted reference;
// false when it is out of its type's range (the general path raises it).
inline bool SetNumber(Value& out, double r) {
  if (!std::isfinite(r)) return false;
  out.type = VType::Double, out.d = r;
  return true;
}
inline bool SetNumber(Value& out, int64_t r) {
  if (r < INT32_MIN || r > INT32_MAX) return false;
  out.type = VType::Long, out.i = int32_t(r);
  return true;
}

// The truth of a comparison of two numbers.
template <class T>
inline bool Holds(BinOp op, T x, T y) {
  switch (op) {
    case BinOp::Lt: return x < y;
    case BinOp::Gt: return x > y;
    case BinOp::Le: return x <= y;
    case BinOp::Ge: return x >= y;
    case BinOp::Eq: return x == y;
    default: return x != y;
  }
}

// One operator on two numbers of one kind, into out (which may be one of
// the operands: x and y are copies); false when the operator is not one of these.
template <class T>
inline bool ApplyFast(BinOp op, T x, T y, Value& out) {
  switch (op) {
    case BinOp::Add: return SetNumber(out, x + y);
    case BinOp::Sub: return SetNumber(out, x - y);
    case BinOp::Mul: return SetNumber(out, x * y);
    case BinOp::Lt: case BinOp::Gt: case BinOp::Le: case BinOp::Ge: case BinOp::Eq: case BinOp::Ne:
      SetBool(out, Holds(op, x, y));
      return true;
    default: return false;
  }
}

// Arithmetic and comparisons of two plain numbers with a Double among them,
// or of two Longs, into out; false when they do not apply.
inline bool FastBinary(BinOp op, const Value& a, const Value& b, Value& out) {
  if (!Numeric(a.type) || !Numeric(b.type)) return false;
  if (a.type == VType::Double || b.type == VType::Double) return ApplyFast(op, AsDouble(a), AsDouble(b), out);
  if (a.type != VType::Long || b.type != VType::Long) return false;
  return ApplyFast<int64_t>(op, a.i, b.i, out);
}

}  // namespace basic
