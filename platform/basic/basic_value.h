#pragma once
// The values a script computes with: a tagged union of the BASIC types.
// Strings and arrays live on the interpreter's heap, counted against the heap
// cap of the run in progress, and are shared by reference count; an array is
// copied before it is written while another value shares it, so arrays keep
// BASIC's value semantics. A by-reference argument is a Ref to the caller's
// variable; it lives only in argument slots and is read through on load.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace basic {

// Type codes, numbered as VarType answers them; Array and Ref are internal.
enum class VType : uint8_t {
  Empty = 0, Null = 1, Integer = 2, Long = 3, Single = 4, Double = 5, String = 8,
  Object = 9, Missing = 10, Boolean = 11, Variant = 12, Array = 17, Ref = 18,
};

inline constexpr int kMaxDimensions = 8;
inline constexpr size_t kDefaultHeapCap = size_t{64} << 20;

// The bytes of strings and arrays that a run holds, against its cap.
struct Heap {
  size_t used = 0;
  size_t cap = kDefaultHeapCap;
  // Takes the bytes or raises error 7.
  void take(size_t bytes);
  void give(size_t bytes) { used -= bytes; }
};

// The heap that new strings and arrays are counted on (none outside a run).
Heap* ActiveHeap();
void SetActiveHeap(Heap* heap);

struct Value;

struct StrObj {
  int32_t refs;
  Heap* heap;
  std::string text;
};

struct ArrObj {
  int32_t refs;
  Heap* heap;
  VType elem;
  int dims;
  int32_t lower[kMaxDimensions];
  int32_t count[kMaxDimensions];
  std::vector<Value> items;
  size_t bytes;
};

struct Value {
  VType type = VType::Empty;
  VType decl = VType::Variant;  // Ref: the declared type of the variable it names
  union {
    int32_t i;
    float f;
    double d;
    StrObj* s;
    ArrObj* a;
    void* obj;
    Value* ref;
    int64_t bits;
  };
  const void* cls = nullptr;  // Object: its class (null for a class-less Nothing)

  Value() : bits(0) {}
  Value(const Value& o) : type(o.type), decl(o.decl), bits(o.bits), cls(o.cls) { retain(); }
  Value(Value&& o) noexcept : type(o.type), decl(o.decl), bits(o.bits), cls(o.cls) { o.type = VType::Empty; }
  Value& operator=(const Value& o) {
    if (this != &o) {
      o.retain();
      release();
      type = o.type, decl = o.decl, bits = o.bits, cls = o.cls;
    }
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      release();
      type = o.type, decl = o.decl, bits = o.bits, cls = o.cls;
      o.type = VType::Empty;
    }
    return *this;
  }
  ~Value() { release(); }

  static Value Integer(int32_t v) { Value r; r.type = VType::Integer; r.i = v; return r; }
  static Value Long(int32_t v) { Value r; r.type = VType::Long; r.i = v; return r; }
  static Value Single(float v) { Value r; r.type = VType::Single; r.f = v; return r; }
  static Value Double(double v) { Value r; r.type = VType::Double; r.d = v; return r; }
  static Value Bool(bool v) { Value r; r.type = VType::Boolean; r.i = v ? -1 : 0; return r; }
  static Value Object(void* p, const void* c) { Value r; r.type = VType::Object; r.obj = p; r.cls = c; return r; }
  static Value Nothing() { return Object(nullptr, nullptr); }
  static Value Missing() { Value r; r.type = VType::Missing; return r; }
  static Value Null() { Value r; r.type = VType::Null; return r; }
  static Value Str(std::string text);
  static Value RefTo(Value* target, VType declared) {
    Value r; r.type = VType::Ref; r.ref = target; r.decl = declared; return r;
  }

  bool counted() const { return type == VType::String || type == VType::Array; }
  bool isNumber() const { return type >= VType::Integer && type <= VType::Double; }
  const std::string& text() const;  // a String's text
  // The value itself, read through a Ref.
  const Value& deref() const { return type == VType::Ref ? *ref : *this; }

 private:
  void retain() const {
    if (type == VType::String) ++s->refs;
    else if (type == VType::Array) ++a->refs;
  }
  void release() {
    if (type == VType::String) { if (--s->refs == 0) freeString(s); }
    else if (type == VType::Array) { if (--a->refs == 0) freeArray(a); }
  }
  static void freeString(StrObj* s);
  static void freeArray(ArrObj* a);
};

// Arrays: made with their element type and bounds, counted on the heap.
Value MakeArray(VType elem, int dims, const int32_t* lower, const int32_t* upper);
// The array in v, unshared (copied first when shared), ready to be written.
ArrObj* OwnArray(Value& v);
// The flat index of an element, or error 9.
size_t ElementIndex(const ArrObj& a, const Value* indices, int n);

// Conversions with BASIC's rules (error 13 for a mismatch, 6 for overflow).
double ToDouble(const Value& v);
int32_t ToLong(const Value& v);      // rounds half to even
int16_t ToInteger(const Value& v);   // rounds half to even
bool ToBool(const Value& v);
std::string ToText(const Value& v);  // CStr
// The value converted to a declared type (Variant: unchanged).
Value Coerce(const Value& v, VType to);
// Parses a whole numeric text (blanks around allowed, &H and &O forms).
bool ParseNumber(const std::string& text, double& out);
std::string NumberText(double v, int digits);

// Operators.
enum class BinOp : uint8_t {
  Add, Sub, Mul, Div, IntDiv, Mod, Pow, Concat, Eq, Ne, Lt, Le, Gt, Ge, And, Or, Xor, Eqv, Imp, Is,
};
Value Binary(BinOp op, const Value& a, const Value& b);
Value Negate(const Value& v);
Value Not(const Value& v);
// -1, 0 or 1; strings by bytes, everything else by number.
int Compare(const Value& a, const Value& b);

// Type name as TypeName answers it, for values without a class.
const char* TypeNameOf(VType t);

}  // namespace basic
