/*
 * Builds the C callback table the engine calls while it runs a compiled formula, and answers each
 * call from a replaceable FormulaObjectAnswers. Each FormulaEvaluationScope pushes a frame that
 * holds the handle table. Objects get their handles as they first cross to the engine, and
 * callbacks resolve handles against the last frame only. Answers are written as raw bytes into the
 * engine's result buffer, and exceptions are trapped into the frame for the scope's owner to
 * raise.
 */
#include "FormulaCallbackTable.h"

#include <cstring>
#include <vector>

#include "TLink.h"
#include "TModelRoot.h"
#include "ZNException.h"

namespace {

// The keywords "self", "other" and "ground" come as these body numbers.
constexpr int32_t kSelfNumber = -2, kOtherNumber = -3, kGroundNumber = -4;
constexpr int32_t kGroundBody = 0;

// Scopes can nest, so frames form a stack; the frame owns kept, which holds only the first
// failure.
struct EvaluationFrame {
  std::vector<TLink*> objects;  // handle h is objects[h - 1]
  ZNException* kept = nullptr;
};

std::vector<EvaluationFrame> gFrames;
FormulaObjectAnswers gDefaultAnswers;
// Never null: installing null falls back to the defaults.
FormulaObjectAnswers* gAnswers = &gDefaultAnswers;
// The slots stay null until InitFormulaCallbackTable fills them.
qleng_formula_callbacks gTable{};

// Finds the object's handle by linear search or appends the object: the first object seen gets 1,
// a second gets 2, and the first again gets 1. A null object, or no open frame, gives 0.
int32_t HandleOf(TLink* object) {
  if (object == nullptr || gFrames.empty()) return 0;
  std::vector<TLink*>& objects = gFrames.back().objects;
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i] == object) return static_cast<int32_t>(i + 1);
  objects.push_back(object);
  return static_cast<int32_t>(objects.size());
}

TLink* ObjectOf(intptr_t handle) {
  // Handle 0, negative handles and handles past the table resolve to null, which Property and
  // Lookup turn into a zero answer.
  if (gFrames.empty() || handle < 1 || static_cast<size_t>(handle) > gFrames.back().objects.size()) return nullptr;
  return gFrames.back().objects[static_cast<size_t>(handle) - 1];
}

// Results are copied byte by byte into the engine's buffer: 8 bytes for a scalar, 24 for a vector,
// 4 for a handle.
void Write(void* result, double value) { std::memcpy(result, &value, sizeof value); }
void Write(void* result, const FormulaVector& value) {
  const double v[3] = {value.x, value.y, value.rotation};
  std::memcpy(result, v, sizeof v);
}
void Write(void* result, TLink* object) {
  // Returning an object registers it, so the engine can pass that handle back to a later callback
  // of the same call.
  const int32_t handle = HandleOf(object);
  std::memcpy(result, &handle, sizeof handle);
}

// Runs one callback; a failure is kept for the caller of execute_program.
template <class Body>
void Guarded(Body body) {
  // Must run inside a scope, since it writes to the last frame.
  try {
    body();
  } catch (ZNException* failure) {
    EvaluationFrame& frame = gFrames.back();
    // Only the first failure survives; later ones are deleted.
    if (frame.kept == nullptr) frame.kept = failure;
    else delete failure;
  } catch (...) {
    EvaluationFrame& frame = gFrames.back();
    // Other exceptions become error -108, unless a failure is already kept.
    if (frame.kept == nullptr) frame.kept = new ZNException(-108, 0);
  }
}

// A property of an object: zero (or none) without a context or an object.
template <class Read>
void Property(int32_t object, intptr_t context, void* result, Read read) {
  Guarded([&] {
    TLink* self = ObjectOf(context);
    TLink* target = ObjectOf(object);
    using Answer = decltype(read(target));
    // Without a context or a target, the answer is a value-initialised Answer: 0.0, a zero vector,
    // or a null object written as handle 0.
    Write(result, self != nullptr && target != nullptr ? read(target) : Answer{});
  });
}

template <class Find>
void Lookup(int32_t number, intptr_t context, void* result, Find find) {
  Guarded([&] {
    TLink* self = ObjectOf(context);
    using Answer = decltype(find(self, number));
    Write(result, self != nullptr ? find(self, number) : Answer{});
  });
}

template <double (FormulaObjectAnswers::*Get)(TLink*)>
void ScalarEntry(int32_t object, intptr_t context, void* result) {
  // The getter is a template argument, so the lambda needs no capture and each entry is a plain
  // function that fits the C table.
  Property(object, context, result, [](TLink* o) { return (gAnswers->*Get)(o); });
}

template <FormulaVector (FormulaObjectAnswers::*Get)(TLink*)>
void VectorEntry(int32_t object, intptr_t context, void* result) {
  Property(object, context, result, [](TLink* o) { return (gAnswers->*Get)(o); });
}

template <TLink* (FormulaObjectAnswers::*Get)(TLink*)>
void ObjectEntry(int32_t object, intptr_t context, void* result) {
  Property(object, context, result, [](TLink* o) { return (gAnswers->*Get)(o); });
}

template <TLink* (FormulaObjectAnswers::*Find)(TLink*, int32_t)>
void ByNumberEntry(int32_t, int32_t number, intptr_t context, void* result) {
  Lookup(number, context, result, [](TLink* self, int32_t n) { return (gAnswers->*Find)(self, n); });
}

void ZeroVectorEntry(int32_t object, intptr_t context, void* result) {
  Property(object, context, result, [](TLink*) { return FormulaVector{}; });
}

void ItselfEntry(int32_t object, intptr_t context, void* result) {
  Property(object, context, result, [](TLink* o) { return o; });
}

template <int16_t Column>
void MeterEntry(int32_t object, intptr_t context, void* result) {
  Property(object, context, result, [](TLink* o) { return gAnswers->MeterValue(o, Column); });
}

void BodyEntry(int32_t, int32_t number, intptr_t context, void* result) {
  Lookup(number, context, result, [](TLink* self, int32_t n) -> TLink* {
    // Example: -2 answers the context object, -3 a null body (handle 0), -4 body 0, and any other
    // number the body with that number.
    if (n == kSelfNumber) return self;
    if (n == kOtherNumber) return nullptr;
    return gAnswers->BodyByNumber(self, n == kGroundNumber ? kGroundBody : n);
  });
}

void InputEntry(int32_t, int32_t number, intptr_t context, void* result) {
  Lookup(number, context, result, [](TLink* self, int32_t n) { return gAnswers->ControlValue(self, n); });
}

void VertexEntry(int32_t object, int32_t index, intptr_t context, void* result) {
  Property(object, context, result, [index](TLink* o) {
    // Objects that are not things give a zero vector, and a vertex's rotation is always 0.
    if (!o->IsThing()) return FormulaVector{};
    const FormulaVector v = gAnswers->VertexPosition(o, index);
    return FormulaVector{v.x, v.y, 0};
  });
}

void PointPositionEntry(int32_t object, intptr_t context, void* result) {
  Property(object, context, result, [](TLink* o) {
    if (!o->IsMass()) return gAnswers->PointWorldPosition(o);
    const FormulaVector p = gAnswers->InitialPosition(o), c = gAnswers->CentreOfMass(o);
    // A body's position is its initial position plus its unturned centre of mass: (1, 2, 0.5) with
    // centre (0.3, 0, 0) gives (1.3, 2, 0.5).
    return FormulaVector{p.x + c.x, p.y + c.y, p.rotation};
  });
}

void PointVelocityEntry(int32_t object, intptr_t context, void* result) {
  Property(object, context, result,
           [](TLink* o) { return o->IsMass() ? gAnswers->InitialVelocity(o) : gAnswers->PointVelocity(o); });
}

void OffsetEntry(int32_t object, intptr_t context, void* result) {
  Property(object, context, result,
           [](TLink* o) { return o->IsMass() ? gAnswers->CentreOfMass(o) : gAnswers->PointOffset(o); });
}

void PointBodyEntry(int32_t object, intptr_t context, void* result) {
  // A body answers itself; any other object answers PointBody.
  Property(object, context, result, [](TLink* o) { return o->IsMass() ? o : gAnswers->PointBody(o); });
}

void ActiveEntry(int32_t object, intptr_t context, void* result) {
  Property(object, context, result, [](TLink*) { return 1.0; });
}

void VertexCountEntry(int32_t object, intptr_t context, void* result) {
  Property(object, context, result, [](TLink* o) { return static_cast<double>(gAnswers->VertexCount(o)); });
}

template <class Test>
TLink* FindAmongWorld(TLink* context, int32_t number, Test test) {
  // Searches the context's model root from index 1 and answers the first object with that number
  // that passes the test; callers pass a non-null context.
  TModelRoot* root = context->GetOwner();
  if (root == nullptr) return nullptr;
  for (int32_t i = 1; i <= root->GetSize(); ++i) {
    TLink* object = root->LinkAt(i);
    if (object->GetNumber() == number && test(object)) return object;
  }
  return nullptr;
}

}  // namespace

TLink* FormulaObjectAnswers::BodyByNumber(TLink* context, int32_t number) {
  return FindAmongWorld(context, number, [](TLink* o) { return o->IsMass(); });
}

TLink* FormulaObjectAnswers::ConstraintByNumber(TLink* context, int32_t number) {
  return FindAmongWorld(context, number, [](TLink* o) { return o->IsConstraint(); });
}

TLink* FormulaObjectAnswers::PointByNumber(TLink* context, int32_t number) {
  return FindAmongWorld(context, number, [](TLink* o) { return o->IsPoint(); });
}

FormulaObjectAnswers* SetFormulaObjectAnswers(FormulaObjectAnswers* answers) {
  FormulaObjectAnswers* previous = gAnswers;
  // Answers the previous set, even when it was the defaults, so a caller can put it back.
  gAnswers = answers != nullptr ? answers : &gDefaultAnswers;
  return previous;
}

bool FormulaAnswersDrawing(TLink* owner) { return owner != nullptr && gAnswers->IsDrawing(owner); }

void InitFormulaCallbackTable() {
  using A = FormulaObjectAnswers;
  // Reset first, so a repeated call leaves no stale slot.
  gTable = {};
  gTable.lookup[0] = BodyEntry;
  gTable.lookup[1] = ByNumberEntry<&A::ConstraintByNumber>;
  gTable.lookup[2] = ByNumberEntry<&A::PointByNumber>;
  gTable.lookup[3] = ByNumberEntry<&A::MeterByNumber>;
  gTable.lookup[4] = InputEntry;
  gTable.lookup[5] = VertexEntry;
  // Property entries are numbered from 6, so entry 10 fills property[4]. Entries 6 to 9, 20 and 21
  // are never set and stay null.
  const auto set = [](int entry, qleng_property_fn function) { gTable.property[entry - 6] = function; };
  set(10, VectorEntry<&A::InitialPosition>);
  set(11, VectorEntry<&A::InitialVelocity>);
  set(12, ZeroVectorEntry);
  set(13, ScalarEntry<&A::MassValue>);
  set(14, ScalarEntry<&A::MomentValue>);
  set(15, ScalarEntry<&A::ChargeValue>);
  set(16, ScalarEntry<&A::StaticFrictionValue>);
  set(17, ScalarEntry<&A::KineticFrictionValue>);
  set(18, ScalarEntry<&A::ElasticityValue>);
  set(19, ItselfEntry);
  set(22, ScalarEntry<&A::WidthValue>);
  set(23, ScalarEntry<&A::HeightValue>);
  set(24, ScalarEntry<&A::RadiusValue>);
  set(25, ItselfEntry);
  set(26, VertexCountEntry);
  set(27, PointPositionEntry);
  set(28, PointVelocityEntry);
  set(29, ZeroVectorEntry);
  set(30, OffsetEntry);
  set(31, PointBodyEntry);
  set(32, ZeroVectorEntry);
  set(33, ActiveEntry);
  set(34, ZeroVectorEntry);
  set(35, ScalarEntry<&A::ConstraintLength>);
  set(36, VectorEntry<&A::ConstraintDisplacement>);
  set(37, ZeroVectorEntry);
  set(38, ZeroVectorEntry);
  set(39, ObjectEntry<&A::ConstraintFirstPoint>);
  set(40, ObjectEntry<&A::ConstraintSecondPoint>);
  set(41, ScalarEntry<&A::CurrentControlValue>);
  set(42, MeterEntry<1>);
  set(43, MeterEntry<2>);
  set(44, MeterEntry<3>);
  set(45, MeterEntry<4>);
  set(46, MeterEntry<5>);
}

qleng_formula_callbacks* FormulaCallbackTable() { return &gTable; }

// Pushes the frame before registering self, so a non-null self is always handle 1 of its own
// frame.
FormulaEvaluationScope::FormulaEvaluationScope(TLink* self) {
  gFrames.emplace_back();
  fContext = HandleOf(self);
}

FormulaEvaluationScope::~FormulaEvaluationScope() {
  // Deletes a failure that was never rethrown; after RethrowKeptFailure this is null.
  delete gFrames.back().kept;
  gFrames.pop_back();
}

void FormulaEvaluationScope::RethrowKeptFailure() {
  ZNException* kept = gFrames.back().kept;
  // Cleared before the throw, so the destructor does not delete the exception in flight.
  gFrames.back().kept = nullptr;
  if (kept != nullptr) throw kept;
}
