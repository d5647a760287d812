// The kit's functions over the compiler, the image reader and the machine.
#include "basic_kit.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

#include "basic_dialog.h"
#include "basic_error.h"
#include "basic_extensions.h"
#include "basic_image.h"
#include "basic_parser.h"
#include "basic_vm.h"

using basic::BasicError;
using basic::Value;
using basic::VType;

// Engine handle. It owns the heap that every thread's machine uses, the registered extensions, the
// host callbacks, and the scripts, threads and code blocks made through it. ebTerm deletes all of
// these.
struct ebEngineRec {
  basic::Heap heap;
  basic::Extensions extensions;
  ebYIELDPROC yield = nullptr;
  ebSECONDPROC second = nullptr;
  intptr_t parent = 0;
  ebTEXTSINK errorSink = nullptr, outputSink = nullptr;
  void* errorContext = nullptr;
  void* outputContext = nullptr;
  // Scripts are kept in creation order, and library() searches them in that order.
  std::vector<ebScriptRec*> scripts;
  std::vector<ebThreadRec*> threads;
  // Blocks made by ebCompileA. ebTerm deletes those still listed, and ebFreePtr removes one when
  // it frees it early, so no block is deleted twice.
  std::vector<uint8_t*> codes;

  void reportError(int32_t line, const std::string& message) {
    std::string text = "line " + std::to_string(line) + ": " + message;
    if (errorSink) errorSink(errorContext, text.c_str());
    else basic::ShowMessageBox(parent, text, "BasicScript", 0x10);
  }
};

// A loaded module. Threads reach the engine's callbacks, heap and extensions through the engine
// pointer.
struct ebScriptRec {
  ebEngineRec* engine;
  basic::Module module;
};

// Builder for a prototype table. Once set, failed stays set for every later declaration, so
// ebProtoEnd hands back no table at all.
struct ebProtoRec {
  basic::ProtoTable table;
  bool failed = false;
};

// The block given to a dispatch: slot 0 is the result, slot 1 the receiver, slots 2 onward the
// arguments. classes runs parallel to slots.
struct ebArgsRec {
  ebThreadRec* thread;
  std::vector<Value> slots;
  std::vector<const basic::ExtClass*> classes;  // what ebSetObject gives each slot
};

// One run of one procedure. As the machine's host, it answers the machine's callbacks for
// yielding, output, dialogs, constants, library procedures and object members. machine is non-null
// only inside ebStartThread.
struct ebThreadRec final : basic::MachineHost {
  ebScriptRec* script;
  int32_t proc;
  int32_t stackBytes = basic::kDefaultStackBytes;
  intptr_t data = 0;
  int32_t error = 0;
  int32_t state = ebTHREAD_READY;
  // Set by ebMSG_STOP even when nothing is running, so a stop sent before ebStartThread is applied
  // to the machine it creates.
  bool stopPending = false;
  basic::Machine* machine = nullptr;
  // A handle is the 1-based index of a string here. invoke clears the list before and after each
  // dispatch.
  std::vector<std::string> strings;  // the string handles of the dispatch in progress
  // errorPending and pending are filled by ebRuntimeErrorA while the host's dispatch runs. invoke
  // throws pending only after dispatch has returned.
  bool errorPending = false;
  BasicError pending{0};

  ebThreadRec(ebScriptRec* s, int32_t p) : script(s), proc(p) {}
  ebEngineRec& engine() const { return *script->engine; }

  // The yield callback's result is ignored.
  void yield() override {
    if (engine().yield) engine().yield(this, 0);
  }
  // Without a sink, each text is printed on its own line on standard output.
  void print(const std::string& text) override {
    if (engine().outputSink) engine().outputSink(engine().outputContext, text.c_str());
    else std::printf("%s\n", text.c_str());
  }
  int32_t messageBox(const std::string& prompt, int32_t buttons, const std::string& title) override {
    return basic::ShowMessageBox(engine().parent, prompt, title.empty() ? "BasicScript" : title, buttons);
  }
  std::string inputBox(const std::string& prompt, const std::string& title, const std::string& initial) override {
    return basic::ShowInputBox(engine().parent, prompt, title.empty() ? "BasicScript" : title, initial);
  }
  void beep() override { basic::SoundBeep(); }
  // cls is the ExtClass pointer that a Value carries. Null reads as "Object".
  std::string className(const void* cls) override {
    return cls ? static_cast<const basic::ExtClass*>(cls)->decl.spelled : "Object";
  }
  Value constant(const std::string& name) override;
  bool library(const std::string& name, basic::Module*& module, int32_t& proc) override;
  Value member(const Value& object, const std::string& name, Value* args, int32_t n, basic::MemberUse use) override;

 private:
  Value invoke(const basic::ExtClass& owner, const basic::MemberDecl& m, const Value& object, Value* args,
               int32_t n, basic::MemberUse use);
};

namespace {

// Handles that ebSendMessageA and ebFreePtr recognise.
std::set<const void*>& Engines() {
  static std::set<const void*> live;
  return live;
}
std::set<const void*>& Threads() {
  static std::set<const void*> live;
  return live;
}
std::set<const void*>& Tables() {
  static std::set<const void*> live;
  return live;
}
std::set<const void*>& Codes() {
  static std::set<const void*> live;
  return live;
}

bool LiveEngine(const void* p) { return p && Engines().count(p); }
bool LiveThread(const void* p) { return p && Threads().count(p); }

// Reads at most limit bytes, so the text needs no NUL within them. A null pointer gives an empty
// string.
std::string Bounded(const char* text, size_t limit) {
  return text ? std::string(text, strnlen(text, limit)) : std::string();
}

std::string EntryName(const void* descriptor) {
  return Bounded(static_cast<const char*>(descriptor), 80);
}

// The by-reference bit is masked off before the type is matched. Object requires an Object value.
// Unknown codes pass the value through unchanged.
Value ToDeclared(const Value& v, int16_t type) {
  switch (type & ~ebTYPE_BYREF) {
    case ebTYPE_INTEGER: return basic::Coerce(v, VType::Integer);
    case ebTYPE_LONG: return basic::Coerce(v, VType::Long);
    case ebTYPE_DOUBLE: return basic::Coerce(v, VType::Double);
    case ebTYPE_STRING: return basic::Coerce(v, VType::String);
    case ebTYPE_BOOLEAN: return basic::Coerce(v, VType::Boolean);
    case ebTYPE_OBJECT:
      if (v.type != VType::Object) throw BasicError(basic::kErrTypeMismatch);
      return v;
    default: return v;
  }
}

// Null for a null block or an out-of-range slot. Callers rely on this to ignore bad slots.
const Value* Slot(ebARGS args, int32_t slot) {
  if (!args || slot < 0 || size_t(slot) >= args->slots.size()) return nullptr;
  return &args->slots[size_t(slot)];
}

// Reads a slot as a type without raising: a value that does not convert reads as 0.
template <class T>
T Read(ebARGS args, int32_t slot, T (*convert)(const Value&)) {
  const Value* v = Slot(args, slot);
  if (!v) return T();
  try {
    return convert(*v);
  } catch (const BasicError&) {
    return T();
  }
}

void Write(ebARGS args, int32_t slot, Value v) {
  if (args && slot >= 0 && size_t(slot) < args->slots.size()) args->slots[size_t(slot)] = std::move(v);
}

double AsDouble(const Value& v) { return basic::ToDouble(v); }
int32_t AsLong(const Value& v) { return basic::ToLong(v); }
int16_t AsInteger(const Value& v) { return basic::ToInteger(v); }
// True reads as -1, matching the header's -1 or 0.
int16_t AsBool(const Value& v) { return basic::ToBool(v) ? -1 : 0; }

// Reads one (int type code, const char* class) pair per argument, exactly maximum pairs. The
// caller must pass that many. A null class becomes an empty name.
void AddArgs(basic::MemberDecl& m, va_list ap) {
  for (int16_t k = 0; k < m.maximum && k < 255; ++k) {
    basic::ArgDecl a;
    a.type = int16_t(va_arg(ap, int));
    a.cls = basic::Lower(Bounded(va_arg(ap, const char*), 255));
    m.args.push_back(a);
  }
}

// Members attach to the most recently added class. A member with no class yet, or an empty name,
// marks the builder failed.
void AddMember(ebHPROTO proto, basic::MemberDecl m) {
  if (!proto || proto->table.classes.empty() || m.name.empty()) {
    if (proto) proto->failed = true;
    return;
  }
  proto->table.classes.back().members.push_back(std::move(m));
}

// The lowered name is used for lookup; the spelling as given is kept for className.
void AddClass(ebHPROTO proto, const char* name, const char* base, bool collection) {
  if (!proto) return;
  std::string spelled = Bounded(name, 255);
  if (spelled.empty()) {
    proto->failed = true;
    return;
  }
  proto->table.classes.push_back(
      basic::ClassDecl{basic::Lower(spelled), spelled, basic::Lower(Bounded(base, 255)), collection, {}});
}

}  // namespace

// ---- the thread as the machine's host ----

Value ebThreadRec::constant(const std::string& name) {
  // An unknown name raises kErrNotDefined. Integer constants keep only the low 16 bits, so 70000
  // reads as 4464. Any type other than those listed reads as Long.
  const basic::ConstDecl* c = engine().extensions.constant(name);
  if (!c) throw BasicError(basic::kErrNotDefined);
  switch (c->type) {
    case ebTYPE_OBJECT:
      return Value::Object(reinterpret_cast<void*>(c->value), engine().extensions.findClass(c->cls));
    case ebTYPE_STRING: return Value::Str(c->text);
    case ebTYPE_BOOLEAN: return Value::Bool(c->value != 0);
    case ebTYPE_INTEGER: return Value::Integer(int16_t(c->value));
    default: return Value::Long(int32_t(c->value));
  }
}

// Takes the first script, in creation order, whose program has a public procedure of that name. A
// private match is skipped and the search goes on.
bool ebThreadRec::library(const std::string& name, basic::Module*& module, int32_t& p) {
  for (ebScriptRec* s : engine().scripts) {
    int32_t found = s->module.program.find(name);
    if (found >= 0 && s->module.program.procs[size_t(found)].isPublic) {
      module = &s->module;
      p = found;
      return true;
    }
  }
  return false;
}

Value ebThreadRec::member(const Value& object, const std::string& name, Value* args, int32_t n,
                          basic::MemberUse use) {
  // Only objects tagged with an extension class have members.
  const auto* cls = static_cast<const basic::ExtClass*>(object.cls);
  if (!cls) throw BasicError(basic::kErrNoSuchMember);
  const basic::ExtClass* owner = nullptr;
  bool named = false;
  // An empty name asks for the default member, which is looked up as "item".
  const std::string& key = name.empty() ? std::string("item") : name;
  const basic::MemberDecl* m = engine().extensions.choose(cls, key, use, args, n, &owner, &named);
  // named reports that the name exists but no overload fits the arguments. That raises
  // kErrWrongArguments rather than kErrNoSuchMember.
  if (!m) throw BasicError(named ? basic::kErrWrongArguments : basic::kErrNoSuchMember);
  bool assign = use == basic::MemberUse::Let || use == basic::MemberUse::Set;
  // Only when reading. For example, reading a property with the arguments (3) first gets the
  // property with no arguments, then applies (3) to the default member of the object it returned.
  if (m->kind == basic::MemberDecl::Property && !assign && n > 0) {
    // A property with arguments: the property's value, then its default member.
    Value v = invoke(*owner, *m, object, nullptr, 0, basic::MemberUse::Get);
    if (v.type != VType::Object) throw BasicError(basic::kErrWrongArguments);
    if (!v.obj) throw BasicError(basic::kErrObjectNotSet);
    return member(v, std::string(), args, n, use);
  }
  return invoke(*owner, *m, object, args, n, use);
}

Value ebThreadRec::invoke(const basic::ExtClass& owner, const basic::MemberDecl& m, const Value& object, Value* args,
                          int32_t n, basic::MemberUse use) {
  bool assign = use == basic::MemberUse::Let || use == basic::MemberUse::Set;
  bool property = m.kind == basic::MemberDecl::Property;
  basic::Extensions& ext = engine().extensions;
  // The block has n + 2 slots: the result, the receiver, then the n arguments.
  ebArgsRec block{this, std::vector<Value>(size_t(n) + 2), std::vector<const basic::ExtClass*>(size_t(n) + 2)};
  block.slots[1] = object;
  block.classes[1] = static_cast<const basic::ExtClass*>(object.cls);
  // Records the result's class, so that ebSetObject on slot 0 tags the returned object.
  block.classes[0] = m.cls.empty() ? nullptr : ext.findClass(m.cls);
  for (int32_t k = 0; k < n; ++k) {
    // A reference argument is read through. An omitted argument arrives as Missing and is refused
    // here.
    const Value& v = args[k].deref();
    if (v.type == VType::Missing) throw BasicError(basic::kErrArgumentNotOptional);
    // A property takes its one value with the property's own type and class. Functions and
    // commands use each argument's declared type.
    int16_t type = property ? m.type : m.args[size_t(k)].type;
    const std::string& cls = property ? m.cls : m.args[size_t(k)].cls;
    block.slots[size_t(k) + 2] = ToDeclared(v, type);
    block.classes[size_t(k) + 2] = cls.empty() ? nullptr : ext.findClass(cls);
  }
  // Property access uses setId when assigning and getId when reading. count is n + 1: the receiver
  // plus the arguments.
  uint16_t id = property ? (assign ? m.setId : m.getId) : m.id;
  // Handles are numbered from 1 for each dispatch, and become invalid once it returns.
  strings.clear();
  errorPending = false;
  owner.module->dispatch(this, id, n + 1, &block);
  strings.clear();
  // The error is thrown only now, after the host's dispatch has returned normally.
  if (errorPending) {
    errorPending = false;
    throw pending;
  }
  // Copy-back applies only when a function or command argument is declared by reference and the
  // caller passed a reference. The slot, which the host may have overwritten, is coerced to the
  // variable's declared type; for example, a Long 5 written into an Integer variable's slot
  // becomes Integer 5. Variant variables take the slot's value unchanged.
  for (int32_t k = 0; k < n && !property; ++k) {
    if (!(m.args[size_t(k)].type & ebTYPE_BYREF) || args[k].type != VType::Ref) continue;
    Value& target = *args[k].ref;
    const Value& out = block.slots[size_t(k) + 2];
    target = args[k].decl == VType::Variant ? out : basic::Coerce(out, args[k].decl);
  }
  // The result is whatever the host wrote to slot 0, or an untouched default Value.
  return std::move(block.slots[0]);
}

// ---- engine ----

ebHENGINE ebInitA(int32_t, int32_t, int32_t* error, void*, void*) {
  // The flags and reserved arguments are ignored. Registering the engine lets the other functions
  // recognise its handle.
  auto* engine = new ebEngineRec();
  Engines().insert(engine);
  if (error) *error = 0;
  return engine;
}

void ebTerm(ebHENGINE engine) {
  if (!LiveEngine(engine)) return;
  // Threads go before scripts, since each thread points at its script. Each handle is also dropped
  // from the global sets, so a later call using it is refused.
  for (ebThreadRec* t : engine->threads) Threads().erase(t), delete t;
  for (ebScriptRec* s : engine->scripts) delete s;
  for (uint8_t* c : engine->codes) Codes().erase(c), delete[] c;
  Engines().erase(engine);
  delete engine;
}

void ebSetErrorSinkA(ebHENGINE engine, ebTEXTSINK sink, void* context) {
  if (!LiveEngine(engine)) return;
  engine->errorSink = sink;
  engine->errorContext = context;
}

void ebSetOutputSinkA(ebHENGINE engine, ebTEXTSINK sink, void* context) {
  if (!LiveEngine(engine)) return;
  engine->outputSink = sink;
  engine->outputContext = context;
}

// Handles are checked as engine first, then thread. Anything else is treated as a code image.
// Unknown messages answer 0.
intptr_t ebSendMessageA(void* handle, int32_t message, intptr_t wParam, intptr_t lParam) {
  if (!handle) return 0;
  if (LiveEngine(handle)) {
    auto* engine = static_cast<ebEngineRec*>(handle);
    switch (message) {
      case ebMSG_YIELD_CALLBACK: engine->yield = reinterpret_cast<ebYIELDPROC>(lParam); return 0;
      case ebMSG_SECOND_CALLBACK: engine->second = reinterpret_cast<ebSECONDPROC>(lParam); return 0;
      case ebMSG_PARENT_WINDOW: engine->parent = lParam; return 0;
      case ebMSG_HEAP_CAP:
        // A zero or negative cap is ignored.
        if (lParam > 0) engine->heap.cap = size_t(lParam);
        return 0;
      default: return 0;
    }
  }
  if (LiveThread(handle)) {
    auto* thread = static_cast<ebThreadRec*>(handle);
    switch (message) {
      // Clamped to INT32_MAX. The new size takes effect at the next ebStartThread.
      case ebMSG_STACK_SIZE: thread->stackBytes = int32_t(std::min<intptr_t>(wParam, INT32_MAX)); return 0;
      case ebMSG_SET_DATA: thread->data = lParam; return 0;
      case ebMSG_GET_DATA: return thread->data;
      case ebMSG_ERROR: return thread->error;
      case ebMSG_STATE: return thread->state;
      case ebMSG_STOP:
        thread->stopPending = true;
        // A running thread is stopped through its live machine. Otherwise the flag alone carries
        // the request to the next start.
        if (thread->machine) thread->machine->requestStop();
        return 0;
      default: return 0;
    }
  }
  // ImageSize reads the image's size from the header in its first 8 bytes.
  if (message == ebMSG_CODE_SIZE) return intptr_t(basic::ImageSize(static_cast<const uint8_t*>(handle)));
  return 0;
}

// ---- code ----

int32_t ebCompileA(ebCOMPILESTRUCT* record) {
  if (!record) return ebCOMPILE_ERROR;
  record->code = nullptr;
  // A missing or unknown engine is refused without any sink report.
  ebEngineRec* engine = LiveEngine(record->engine) ? record->engine : nullptr;
  // snprintf truncates the message to fit errorText, keeping the terminating NUL.
  auto refuse = [&](int32_t line, int32_t column, const std::string& message) {
    record->errorLine = line;
    record->errorColumn = column;
    std::snprintf(record->errorText, sizeof record->errorText, "%s", message.c_str());
    if (engine) engine->reportError(line, message);
    return ebCOMPILE_ERROR;
  };
  if (!engine || !record->text) return refuse(0, 0, "no engine or no text");
  // Reads at most one byte past kMaxSourceBytes, so a longer text reaches the compiler still
  // longer than the limit instead of cut to fit.
  std::string text = Bounded(record->text, basic::kMaxSourceBytes + 1);
  try {
    basic::CompileContext context;
    // The compiler asks whether a name is an extension constant. Only extensions registered before
    // compiling are seen.
    context.isConstant = [engine](const std::string& name) { return engine->extensions.constant(name) != nullptr; };
    std::vector<uint8_t> image = basic::WriteImage(basic::Compile(text, context));
    // The image is copied into a block that both the engine and Codes track, so ebFreePtr or
    // ebTerm can release it.
    auto* block = new uint8_t[image.size()];
    std::memcpy(block, image.data(), image.size());
    engine->codes.push_back(block);
    Codes().insert(block);
    record->code = block;
    return 0;
  } catch (const basic::CompileError& e) {
    return refuse(e.line, e.column, e.message);
  } catch (const BasicError& e) {
    return refuse(0, 0, e.message);
  } catch (const std::bad_alloc&) {
    return refuse(0, 0, basic::ErrorMessage(basic::kErrOutOfMemory));
  }
}

ebHSCRIPT ebCreateScript(ebHENGINE engine, ebHCODE code, int16_t* error) {
  // *error stays 1 on every refusal and is cleared only on success.
  if (error) *error = 1;
  if (!LiveEngine(engine) || !code) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(code);
  basic::Program program;
  // The size comes from the image's own header, and ReadImage verifies the whole image before a
  // module is made.
  if (!basic::ReadImage(bytes, basic::ImageSize(bytes), program, nullptr)) return nullptr;
  auto* script = new ebScriptRec{engine, basic::Module(std::move(program))};
  engine->scripts.push_back(script);
  if (error) *error = 0;
  return script;
}

// Searches every live engine for the script. An unknown handle is ignored.
void ebDestroyScript(ebHSCRIPT script) {
  for (const void* e : Engines()) {
    auto* engine = static_cast<ebEngineRec*>(const_cast<void*>(e));
    auto& list = engine->scripts;
    auto it = std::find(list.begin(), list.end(), script);
    if (it == list.end()) continue;
    list.erase(it);
    delete script;
    return;
  }
}

int32_t ebCheckEntryA(ebHCODE code, const void* descriptor) {
  if (!code || !descriptor) return 1;
  const auto* bytes = static_cast<const uint8_t*>(code);
  basic::Program program;
  if (!basic::ReadImage(bytes, basic::ImageSize(bytes), program, nullptr)) return 1;
  // The name is taken from the first 80 bytes of the descriptor, or up to its first NUL.
  return program.find(EntryName(descriptor)) >= 0 ? 0 : 1;
}

ebHTHREAD ebCreateThreadA(ebHSCRIPT script, const void* descriptor, int32_t, int16_t* error) {
  if (error) *error = 1;
  if (!script || !descriptor) return nullptr;
  int32_t proc = script->module.program.find(EntryName(descriptor));
  if (proc < 0) return nullptr;
  // A thread starts its routine with no arguments, so a routine with any required parameter is
  // refused.
  for (const basic::ParamInfo& p : script->module.program.procs[size_t(proc)].params)
    if (!p.optional) return nullptr;
  auto* thread = new ebThreadRec(script, proc);
  script->engine->threads.push_back(thread);
  Threads().insert(thread);
  if (error) *error = 0;
  return thread;
}

// The machine lives on this call's stack. thread->machine points at it only during the run, so
// ebMSG_STOP can reach it. The RUNNING state refuses a second start, or a destroy, from inside a
// callback.
int32_t ebStartThread(ebHTHREAD thread) {
  if (!LiveThread(thread) || thread->state == ebTHREAD_RUNNING) return -1;
  basic::Machine machine(*thread, thread->engine().heap);
  machine.setStackBytes(thread->stackBytes);
  if (thread->stopPending) machine.requestStop();
  thread->machine = &machine;
  thread->state = ebTHREAD_RUNNING;
  basic::RunOutcome outcome;
  try {
    outcome = machine.run(thread->script->module, thread->proc);
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an ordinary error outcome. Any other exception resets the
    // state and propagates to the caller.
    outcome = basic::RunOutcome{basic::kErrOutOfMemory, 0, basic::ErrorMessage(basic::kErrOutOfMemory)};
  } catch (...) {
    thread->machine = nullptr;
    thread->state = ebTHREAD_ENDED;
    throw;
  }
  thread->machine = nullptr;
  thread->state = ebTHREAD_ENDED;
  // Clearing the flag keeps a stop from carrying over into the next run. The error is kept so
  // ebMSG_ERROR can answer it.
  thread->stopPending = false;
  thread->error = outcome.error;
  if (outcome.error) thread->engine().reportError(outcome.line, outcome.message);
  return outcome.error;
}

void ebDestroyThread(ebHTHREAD thread) {
  // Refused while running, such as from a yield or dispatch callback.
  if (!LiveThread(thread) || thread->state == ebTHREAD_RUNNING) return;
  auto& list = thread->engine().threads;
  list.erase(std::find(list.begin(), list.end(), thread));
  Threads().erase(thread);
  delete thread;
}

// ---- extension modules ----

ebHPROTO ebProtoBeginA() { return new ebProtoRec(); }

// The reserved id is ignored.
void ebProtoAddObj(ebHPROTO proto, const char* className, uint16_t, const char* baseName) {
  AddClass(proto, className, baseName, false);
}

void ebProtoAddObjEx(ebHPROTO proto, int32_t collection, const char* className, uint16_t, const char* baseName) {
  AddClass(proto, className, baseName, collection != 0);
}

// The type and class serve both as the getter's result and as the setter's value.
void ebProtoAddObjProp(ebHPROTO proto, uint16_t flags, const char* name, uint16_t setId, uint16_t getId,
                       int16_t type, const char* className) {
  basic::MemberDecl m;
  m.kind = basic::MemberDecl::Property;
  m.flags = flags;
  m.name = basic::Lower(Bounded(name, 255));
  m.setId = setId;
  m.getId = getId;
  m.type = type;
  m.cls = basic::Lower(Bounded(className, 255));
  AddMember(proto, std::move(m));
}

void ebProtoAddObjFunc(ebHPROTO proto, uint16_t flags, const char* name, uint16_t id, int16_t resultType,
                       const char* resultClass, int16_t required, int32_t maximum, ...) {
  basic::MemberDecl m;
  m.kind = basic::MemberDecl::Function;
  m.flags = flags;
  m.name = basic::Lower(Bounded(name, 255));
  m.id = id;
  m.type = resultType;
  m.cls = basic::Lower(Bounded(resultClass, 255));
  m.required = required;
  // maximum is raised to required and capped at 255. With required 2, maximum 0 becomes 2 and
  // maximum 300 becomes 255.
  m.maximum = int16_t(std::min<int32_t>(std::max<int32_t>(maximum, required), 255));
  va_list ap;
  va_start(ap, maximum);
  AddArgs(m, ap);
  va_end(ap);
  AddMember(proto, std::move(m));
}

void ebProtoAddObjCmd(ebHPROTO proto, uint16_t flags, const char* name, uint16_t id, int16_t required,
                      int32_t maximum, ...) {
  basic::MemberDecl m;
  m.kind = basic::MemberDecl::Command;
  m.flags = flags;
  m.name = basic::Lower(Bounded(name, 255));
  m.id = id;
  m.required = required;
  // Same clamp as for functions: maximum lies between required and 255.
  m.maximum = int16_t(std::min<int32_t>(std::max<int32_t>(maximum, required), 255));
  va_list ap;
  va_start(ap, maximum);
  AddArgs(m, ap);
  va_end(ap);
  AddMember(proto, std::move(m));
}

void ebProtoAddConst(ebHPROTO proto, const char* name, int16_t type, const char* className, intptr_t value) {
  if (!proto) return;
  basic::ConstDecl c;
  c.name = basic::Lower(Bounded(name, 255));
  c.type = type;
  c.cls = basic::Lower(Bounded(className, 255));
  c.value = value;
  // The string is copied now, up to 65535 bytes, so the host's text need not outlive the call.
  if (type == ebTYPE_STRING) c.text = Bounded(reinterpret_cast<const char*>(value), 65535);
  // A nameless constant is still appended, but it fails the whole table.
  if (c.name.empty()) proto->failed = true;
  proto->table.constants.push_back(std::move(c));
}

int32_t ebProtoEnd(ebHPROTO proto, void** table, void*) {
  if (table) *table = nullptr;
  if (!proto) return 0;
  // Without somewhere to store it, no table is made even from a clean builder.
  bool ok = !proto->failed && table;
  if (ok) {
    auto* t = new basic::ProtoTable(std::move(proto->table));
    // Registering the table in Tables lets ebRegisterExtensionsA and ebFreePtr recognise it.
    Tables().insert(t);
    *table = t;
  }
  delete proto;
  return ok;
}

int32_t ebRegisterExtensionsA(ebHENGINE engine, const char* module, void* table, ebDISPATCHPROC dispatch) {
  // The table must come from ebProtoEnd and not yet be freed. The module name is cut at 255 bytes.
  if (!LiveEngine(engine) || !Tables().count(table) || !dispatch || !module) return -1;
  return engine->extensions.add(Bounded(module, 255), *static_cast<basic::ProtoTable*>(table), dispatch) ? 0 : -1;
}

// Checks prototype tables first, then code blocks. A pointer that is neither is ignored.
void ebFreePtr(void* pointer) {
  if (Tables().erase(pointer)) {
    delete static_cast<basic::ProtoTable*>(pointer);
    return;
  }
  if (!Codes().erase(pointer)) return;
  for (const void* e : Engines()) {
    auto& codes = static_cast<ebEngineRec*>(const_cast<void*>(e))->codes;
    // Removes the block from every engine's list, so ebTerm will not delete it again.
    codes.erase(std::remove(codes.begin(), codes.end(), pointer), codes.end());
  }
  delete[] static_cast<uint8_t*>(pointer);
}

// ---- arguments ----

int16_t ebGetInt(ebARGS args, int32_t slot) { return Read<int16_t>(args, slot, AsInteger); }
void ebSetInt(ebARGS args, int32_t slot, int16_t value) { Write(args, slot, Value::Integer(value)); }
int32_t ebGetLong(ebARGS args, int32_t slot) { return Read<int32_t>(args, slot, AsLong); }
void ebSetLong(ebARGS args, int32_t slot, int32_t value) { Write(args, slot, Value::Long(value)); }
int16_t ebGetBool(ebARGS args, int32_t slot) { return Read<int16_t>(args, slot, AsBool); }
void ebSetBool(ebARGS args, int32_t slot, int16_t value) { Write(args, slot, Value::Bool(value != 0)); }
void ebGetDoubleEx(ebARGS args, int32_t slot, double* value) {
  if (value) *value = Read<double>(args, slot, AsDouble);
}
void ebSetDouble(ebARGS args, int32_t slot, double value) { Write(args, slot, Value::Double(value)); }

// Only String slots give a handle; unlike the numeric getters, other types are not converted. Each
// call copies the text into a new handle.
ebHSUB ebGetString(ebARGS args, int32_t slot) {
  const Value* v = Slot(args, slot);
  if (!v || v->type != VType::String) return 0;
  return ebCreateStringA(args->thread, v->text().c_str());
}

void ebSetString(ebARGS args, int32_t slot, ebHSUB string) {
  if (!args || string == 0 || string > args->thread->strings.size()) return;
  try {
    // A BasicError from building the value becomes a pending run-time error instead of escaping
    // into the host's dispatch.
    Write(args, slot, Value::Str(args->thread->strings[string - 1u]));
  } catch (const BasicError& e) {
    ebRuntimeErrorA(args->thread, 0, e.number, e.message.c_str());
  }
}

ebHSUB ebCreateStringA(ebHTHREAD thread, const char* text) {
  // At most 0xFFFF handles per dispatch, because 0 means no string. The first string gets handle
  // 1.
  if (!LiveThread(thread) || !text || thread->strings.size() >= 0xFFFF) return 0;
  thread->strings.emplace_back(text);
  return ebHSUB(thread->strings.size());
}

const char* ebLockStringA(ebHTHREAD thread, ebHSUB string) {
  // An invalid handle reads as an empty string.
  if (!LiveThread(thread) || string == 0 || string > thread->strings.size()) return "";
  return thread->strings[string - 1u].c_str();
}

void ebUnlockStringA(ebHTHREAD, ebHSUB) {}

void* ebGetObject(ebARGS args, int32_t slot) {
  const Value* v = Slot(args, slot);
  return v && v->type == VType::Object ? v->obj : nullptr;
}

void ebSetObject(ebARGS args, int32_t slot, void* object) {
  if (!Slot(args, slot)) return;
  // The object is tagged with the class recorded for that slot: the result's class, the
  // receiver's, or the argument's declared class. Null stores Nothing.
  Write(args, slot, object ? Value::Object(object, args->classes[size_t(slot)]) : Value::Nothing());
}

void ebRuntimeErrorA(ebHTHREAD thread, int32_t, int32_t number, const char* message) {
  if (!LiveThread(thread)) return;
  thread->errorPending = true;
  std::string text = Bounded(message, 1024);
  // A later call in the same dispatch replaces an earlier one. An empty message takes the standard
  // text for the number.
  thread->pending = BasicError(number, text.empty() ? basic::ErrorMessage(number) : text);
}
