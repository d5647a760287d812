/*
 * Compiles script text into a Program in one recursive-descent pass over the lexer's tokens,
 * emitting instructions through a CodeBuilder as it parses. A first scan records every Sub and
 * Function signature, so calls can be checked before their definitions are reached; the main pass
 * then handles module-level declarations and procedure bodies. Names resolve in a fixed order:
 * special words, the function's own name, local constants and variables, module constants and
 * variables, procedures, refused words, built-ins, host constants, and finally late-bound calls or
 * implicit locals. Expressions produce Operands that stay constants, variables or temporaries
 * until code needs them. This lets constants fold and lets slot-to-slot Calc instructions replace
 * stack traffic. Forward jumps are recorded and patched once their targets are known.
 */
#include "basic_parser.h"

#include <map>
#include <set>

#include "basic_builtins.h"
#include "basic_compiler.h"
#include "basic_error.h"

namespace basic {
namespace {

// Words that reach files, processes, the environment or other programs, and
// features outside the dialect: refused at their line.
const std::set<std::string> kRefusedStatements = {
    "open", "close", "kill", "mkdir", "chdir", "rmdir", "shell", "declare", "type", "gosub", "return",
    "dialog", "begin", "ddeexecute", "ddepoke", "ddeterminate", "ddeterminateall", "ddeinitiate",
    "get", "put", "write", "input", "line", "seek", "lock", "unlock", "reset", "filecopy", "setattr",
    "chdrive", "sendkeys", "appactivate", "date", "time", "environ", "dir", "createobject", "getobject"};
// Refused only after local and module names and procedures have been looked up, so a script's own
// definition of one of these names takes precedence.
const std::set<std::string> kRefusedFunctions = {
    "dir", "shell", "environ", "createobject", "getobject", "date", "time", "now", "freefile", "eof",
    "lof", "loc", "ddeinitiate", "dderequest", "curdir", "fileattr", "filelen", "filedatetime", "dateserial",
    "datevalue", "timeserial", "timevalue", "day", "month", "year", "hour", "minute", "second", "weekday",
    "ccur", "cdate", "cvar", "dialog"};
// Words that labelHere never takes as a label, even when a ':' follows them.
const std::set<std::string> kStatementWords = {
    "dim", "redim", "const", "if", "else", "elseif", "end", "for", "next", "do", "loop", "while", "wend",
    "select", "case", "with", "call", "goto", "exit", "on", "resume", "error", "print", "let", "set", "sub",
    "function", "option", "public", "private", "static", "global", "erase", "rem"};

// A variable's storage: a local or global slot, its own type, and for arrays the element type (an
// array's own type is always Variant).
struct Var {
  int32_t slot = 0;
  bool global = false;
  VType type = VType::Variant;
  bool array = false;
  VType elem = VType::Variant;
  bool direct = true;  // the slot holds the value itself (not a ByRef parameter)
};

struct Signature {
  // Procedures are numbered in the order the first scan meets them; Op::Call carries this index.
  int32_t index = 0;
  bool function = false;
  std::vector<ParamInfo> params;
};

// An expression's value: on the stack, a constant, a variable, or a hidden
// local (a temporary) that an instruction wrote.
struct Operand {
  enum Kind { Stack, Const, VarRef, Temp } kind = Stack;
  // value is used by Const operands; var holds the slot and type of VarRef and Temp operands.
  Value value;
  Var var;
};

// A temporary local, taken for one value of a statement and then free again.
struct TempSlot {
  int32_t slot;
  VType type;
  // busy is cleared at every statement start, so temporaries are reused from one statement to the
  // next.
  bool busy;
};

bool NumericType(VType t) { return t == VType::Integer || t == VType::Long || t == VType::Double; }
bool Arithmetic(BinOp op) { return op == BinOp::Add || op == BinOp::Sub || op == BinOp::Mul; }
// Treats every BinOp from Eq through Ge as a comparison.
bool Comparison(BinOp op) { return op >= BinOp::Eq && op <= BinOp::Ge; }

// The last link of a name chain, not yet turned into code.
struct Link {
  // Pushed means the value is already on the stack. Builtin with id -1 means a statement that has
  // already been emitted whole.
  enum Kind { Pushed, Const, Variable, Index, Member, Call, CallName, Builtin, ErrObject } kind = Pushed;
  Value value;
  Var var;
  int32_t id = 0;  // procedure, name or built-in
  int32_t argc = 0;
  bool parens = false;
  bool refBase = false;  // Index: the base below the indices is a reference
  // Set only for Call links, so arguments follow the declared ByRef or ByVal modes.
  const Signature* sig = nullptr;
};

// A module-level fixed array; module scope has no code, so buildInit dimensions these arrays.
struct ModuleArray {
  int32_t global;
  VType elem;
  std::vector<std::pair<Value, Value>> bounds;
};

struct Loop {
  // isFor separates Exit For from Exit Do; exits are Jump instructions patched to the loop's end.
  bool isFor;
  std::vector<int32_t> exits;
};

// A jump instruction at `at` waiting for its label; line and column place the error if the label
// never appears.
struct Jump {
  std::string label;
  int32_t at, line, column;
};

VType SuffixType(char suffix) {
  switch (suffix) {
    case '%': return VType::Integer;
    case '&': return VType::Long;
    case '!': return VType::Single;
    case '#': return VType::Double;
    case '$': return VType::String;
    default: return VType::Variant;
  }
}

// Anything that is not one of the first five spellings maps to Ge; callers pass only the six
// comparison operators.
BinOp ComparisonOp(const std::string& op) {
  if (op == "=") return BinOp::Eq;
  if (op == "<>") return BinOp::Ne;
  if (op == "<") return BinOp::Lt;
  if (op == "<=") return BinOp::Le;
  if (op == ">") return BinOp::Gt;
  return BinOp::Ge;
}

class Parser {
 public:
  // Tokenize runs in the member initializer, so a lexer CompileError escapes the constructor
  // before any parsing.
  Parser(const std::string& text, const CompileContext& context) : toks_(Tokenize(text)), context_(context) {}

  Program run() {
    // Must come first, so calls to procedures defined further down resolve as Call with a known
    // signature.
    declareProcedures();
    while (peek().kind != Tok::EndOfText) {
      if (separator()) continue;
      moduleStatement();
      endStatement();
    }
    // Runs last, after every module-level Dim of a fixed array has been seen.
    buildInit();
    return cb_.take();
  }

 private:
  // ---- tokens ----
  const Token& peek(size_t k = 0) const { return toks_[std::min(p_ + k, toks_.size() - 1)]; }
  // Never moves past EndOfText, so peeking beyond the end keeps returning it.
  const Token& next() { const Token& t = peek(); if (p_ < toks_.size() - 1) ++p_; return t; }
  bool isName(const char* word, size_t k = 0) const { return peek(k).kind == Tok::Name && peek(k).text == word; }
  bool isPunct(const char* op, size_t k = 0) const { return peek(k).kind == Tok::Punct && peek(k).text == op; }
  bool acceptName(const char* word) { if (!isName(word)) return false; next(); return true; }
  bool acceptPunct(const char* op) { if (!isPunct(op)) return false; next(); return true; }
  // The end of a statement; "Else" also ends the statements of a one-line If.
  bool atEnd(size_t k = 0) const {
    // Else counts as an end so that "If c Then x = 1 Else y = 2" stops before Else.
    return peek(k).kind == Tok::EndOfLine || peek(k).kind == Tok::EndOfText || isPunct(":", k) || isName("else", k);
  }

  [[noreturn]] void failAt(const Token& t, const std::string& message) const {
    throw CompileError{t.line, t.column, message};
  }
  [[noreturn]] void fail(const std::string& message) const { failAt(peek(), message); }

  void expectName(const char* word) {
    if (!acceptName(word)) fail(std::string("expected '") + word + "'");
  }
  void expectPunct(const char* op) {
    if (!acceptPunct(op)) fail(std::string("expected '") + op + "'");
  }
  const Token& identifier() {
    if (peek().kind != Tok::Name) fail("expected a name");
    return next();
  }
  bool separator() {
    // Consumes one line end or ':'; callers loop over it to skip blank lines.
    if (peek().kind == Tok::EndOfLine || isPunct(":")) { next(); return true; }
    return false;
  }
  void endStatement() {
    if (!atEnd()) fail("expected the end of the statement");
  }

  // Nesting of blocks and expressions, capped so that no input exhausts the stack.
  struct Nest {
    Parser& p;
    // Every block, expression, Not, unary sign and one-line If body holds one Nest for its extent;
    // going past kMaxNesting fails.
    explicit Nest(Parser& parser) : p(parser) {
      if (++p.depth_ > kMaxNesting) p.fail("nesting deeper than 256 levels");
    }
    ~Nest() { --p.depth_; }
  };

  // ---- declarations ----
  VType typeName(std::string* className = nullptr) {
    const Token& t = identifier();
    static const std::map<std::string, VType> kTypes = {
        {"integer", VType::Integer}, {"long", VType::Long}, {"single", VType::Single}, {"double", VType::Double},
        {"string", VType::String}, {"boolean", VType::Boolean}, {"variant", VType::Variant},
        {"object", VType::Object}};
    // These types are refused by name before the table lookup.
    if (t.text == "currency" || t.text == "date" || t.text == "new") failAt(t, "'" + t.spelled + "' is not supported");
    auto it = kTypes.find(t.text);
    if (it != kTypes.end()) {
      // "String * n" would declare a fixed-length string, which is refused.
      if (it->second == VType::String && isPunct("*")) fail("fixed-length strings are not supported");
      return it->second;
    }
    // Any other name is taken as a class; dotted names such as "A.B" are read whole and give the
    // Object type.
    std::string name = t.text;
    while (acceptPunct(".")) name += "." + identifier().text;
    if (className) *className = name;
    return VType::Object;
  }

  VType declaredType(const Token& name) {
    // Example: "n%" gives Integer, "n As Long" gives Long, and a bare "n" gives Variant; "n% As
    // Long" fails.
    VType type = SuffixType(name.suffix);
    if (acceptName("as")) {
      if (name.suffix) fail("a name with a type suffix cannot have 'As'");
      type = typeName();
    }
    return type;
  }

  void declareProcedures() {
    // Looks only at tokens that start a statement (the first token, or one after a line end or
    // ':'). It skips modifiers and reads each Sub or Function name and parameter list, without
    // compiling defaults. A duplicate procedure name fails here.
    for (p_ = 0; peek().kind != Tok::EndOfText; next()) {
      if (p_ > 0 && toks_[p_ - 1].kind != Tok::EndOfLine && !(toks_[p_ - 1].kind == Tok::Punct && toks_[p_ - 1].text == ":"))
        continue;
      size_t save = p_;
      while (isName("public") || isName("private") || isName("static") || isName("global")) next();
      if (isName("sub") || isName("function")) {
        bool function = next().text == "function";
        const Token& name = identifier();
        if (procs_.count(name.text)) failAt(name, "'" + name.spelled + "' is already defined");
        Signature sig;
        sig.index = int32_t(procs_.size());
        sig.function = function;
        sig.params = parameters(nullptr);
        procs_[name.text] = sig;
      }
      if (p_ < save) p_ = save;
    }
    // Rewinds so that the main pass starts from the first token.
    p_ = 0;
  }

  // The parameter list; with names given, also their names and default values.
  std::vector<ParamInfo> parameters(std::vector<const Token*>* names) {
    std::vector<ParamInfo> params;
    // With no parentheses or with "()", the list is empty.
    if (!acceptPunct("(")) return params;
    if (acceptPunct(")")) return params;
    bool optionalSeen = false;
    do {
      ParamInfo param;
      // Once one parameter is Optional, every later one must be too.
      if (acceptName("optional")) param.optional = optionalSeen = true;
      else if (optionalSeen) fail("a parameter after an Optional one must be Optional");
      if (isName("paramarray")) fail("'ParamArray' is not supported");
      if (acceptName("byval")) param.byRef = false;
      else acceptName("byref");
      const Token& name = identifier();
      // An array parameter "a()" is always passed by reference, whatever ByVal says.
      if (acceptPunct("(")) {
        expectPunct(")");
        param.byRef = true;
      }
      param.type = declaredType(name);
      if (acceptPunct("=")) {
        if (!param.optional) fail("only Optional parameters have defaults");
        if (names) {
          Operand d = expression();
          if (d.kind != Operand::Const) fail("a default must be a constant");
          // The default is folded to the parameter's type at compile time and stored as a constant
          // index.
          param.defaultConst = cb_.constant(foldTo(d.value, param.type));
        } else {
          while (!isPunct(",") && !isPunct(")") && !atEnd()) next();
        }
      }
      if (names) names->push_back(&name);
      params.push_back(param);
    } while (acceptPunct(","));
    expectPunct(")");
    return params;
  }

  Value foldTo(const Value& v, VType type) {
    try {
      return Coerce(v, type);
    } catch (const BasicError& e) {
      // Turns Coerce's runtime error into a CompileError at the current token; fail never returns.
      fail(e.message);
    }
  }

  // Module level allows only Option Explicit, procedures, Const, and Dim or modifier-led variable
  // lists.
  void moduleStatement() {
    cb_.line = peek().line;
    if (acceptName("option")) {
      expectName("explicit");
      explicit_ = true;
      return;
    }
    bool isPublic = true;
    bool modifier = false;
    while (isName("public") || isName("private") || isName("global") || isName("static")) {
      // With several modifiers, the last one decides; only Private makes the item non-public.
      isPublic = next().text != "private";
      modifier = true;
    }
    if (isName("sub") || isName("function")) return procedure(isPublic);
    if (acceptName("const")) return constants(true);
    // A modifier alone also starts a variable list, so "Private x As Long" declares x without Dim.
    if (acceptName("dim") || modifier) return variables(true, false);
    refuseOrFail("only declarations and procedures may stand outside a procedure");
  }

  void refuseOrFail(const std::string& message) {
    // "Name" is refused here too, because it is not in kRefusedStatements.
    if (peek().kind == Tok::Name && (kRefusedStatements.count(peek().text) || peek().text == "name"))
      fail("'" + peek().spelled + "' is not supported in scripts");
    fail(message);
  }

  void constants(bool module) {
    do {
      const Token& name = identifier();
      VType type = declaredType(name);
      expectPunct("=");
      // The value is parsed before the name is defined, and it must fold to a constant; a constant
      // emits no code.
      Operand v = expression();
      if (v.kind != Operand::Const) failAt(name, "a constant needs a constant value");
      defineName(name, module);
      (module ? globalConsts_ : localConsts_)[name.text] = foldTo(v.value, type);
    } while (acceptPunct(","));
  }

  void defineName(const Token& name, bool module) {
    // Module names clash with module variables, module constants and procedures; local names clash
    // only with locals and local constants, so locals may shadow module names.
    bool taken = module ? (globals_.count(name.text) || globalConsts_.count(name.text) || procs_.count(name.text))
                        : (locals_.count(name.text) || localConsts_.count(name.text));
    if (taken) failAt(name, "'" + name.spelled + "' is already defined");
  }

  // Dim, Private, Public and Static lists; fixed arrays get their bounds here.
  void variables(bool module, bool isStatic) {
    do {
      const Token& name = identifier();
      defineName(name, module);
      bool array = false;
      std::vector<std::pair<Operand, Operand>> bounds;
      if (acceptPunct("(")) {
        array = true;
        if (!isPunct(")")) bounds = boundList();
        expectPunct(")");
      }
      VType type = declaredType(name);
      Var var;
      var.type = array ? VType::Variant : type;
      var.array = array;
      var.elem = type;
      // Static locals get a global slot, so they keep their value across calls, but they are
      // entered in locals_, so only this procedure sees them.
      if (module || isStatic) {
        var.global = true;
        var.slot = cb_.addGlobal(var.type);
        (module ? globals_ : locals_)[name.text] = var;
      } else {
        var.slot = cb_.addLocal(var.type);
        locals_[name.text] = var;
      }
      // "Dim a()" declares a dynamic array and emits no code.
      if (bounds.empty()) continue;
      // Global fixed arrays need constant bounds and are dimensioned by buildInit; local ones are
      // ReDim'd inline each time the Dim runs.
      if (var.global) {
        ModuleArray m{var.slot, type, {}};
        for (auto& [lo, hi] : bounds) {
          if (lo.kind != Operand::Const || hi.kind != Operand::Const) failAt(name, "array bounds here must be constants");
          m.bounds.emplace_back(lo.value, hi.value);
        }
        moduleArrays_.push_back(m);
      } else {
        redimension(var, bounds, false, type);
      }
    } while (acceptPunct(","));
  }

  // "[lower To] upper" pairs; a missing lower bound is 0.
  std::vector<std::pair<Operand, Operand>> boundList() {
    std::vector<std::pair<Operand, Operand>> bounds;
    do {
      Operand lo;
      lo.kind = Operand::Const;
      lo.value = Value::Integer(0);
      // Example: "(5)" gives the pair (0, 5), and "(1 To 3, 2)" gives (1, 3) and (0, 2).
      Operand hi = expression();
      if (acceptName("to")) {
        lo = std::move(hi);
        hi = expression();
      }
      bounds.emplace_back(std::move(lo), std::move(hi));
      // Checked after each pair, so the ninth dimension fails.
      if (bounds.size() > size_t(kMaxDimensions)) fail("an array has at most 8 dimensions");
    } while (acceptPunct(","));
    return bounds;
  }

  // Bounds are compiled in the order written, so each is pushed as it is parsed.
  void redimension(const Var& var, std::vector<std::pair<Operand, Operand>>& bounds, bool preserve, VType elem) {
    pushRef(var);
    for (auto& [lo, hi] : bounds) {
      push(lo);
      push(hi);
    }
    // The stack holds the array reference, then each lower and upper bound; ReDim takes the
    // dimension count, the Preserve flag and the element type.
    cb_.emit(Op::ReDim, int32_t(bounds.size()), preserve, int32_t(elem));
  }

  void buildInit() {
    if (moduleArrays_.empty()) return;
    Procedure init;
    init.name = "<init>";
    init.isPublic = false;
    // The single local is the result slot that every procedure has at slot 0.
    init.locals = {VType::Variant};
    cb_.setInit(cb_.beginProcedure(init));
    cb_.statement();
    for (const ModuleArray& m : moduleArrays_) {
      cb_.emit(Op::RefGlobal, m.global);
      // Each array's reference is followed by its constant bounds, and ReDim runs without
      // Preserve.
      for (auto& [lo, hi] : m.bounds) {
        cb_.emit(Op::PushConst, cb_.constant(lo));
        cb_.emit(Op::PushConst, cb_.constant(hi));
      }
      cb_.emit(Op::ReDim, int32_t(m.bounds.size()), 0, int32_t(m.elem));
    }
    cb_.endProcedure();
  }

  // ---- procedures ----
  void procedure(bool isPublic) {
    bool function = next().text == "function";
    const Token& name = identifier();
    std::vector<const Token*> names;
    Procedure proc;
    proc.name = name.spelled;
    proc.function = function;
    proc.isPublic = isPublic;
    proc.params = parameters(&names);
    // Read after the parameter list, as in "Function f(x) As Long"; a Sub's slot 0 is an unused
    // Variant.
    VType result = function ? declaredType(name) : VType::Variant;
    proc.locals.push_back(result);
    // Locals start as slot 0 for the result and slots 1 to n for the parameters, in order;
    // addLocal hands out the slots after them.
    for (const ParamInfo& param : proc.params) proc.locals.push_back(param.type);
    // Per-procedure state is reset before the parameters are entered as the first locals.
    locals_.clear();
    temps_.clear();
    localConsts_.clear();
    labels_.clear();
    jumps_.clear();
    for (size_t k = 0; k < names.size(); ++k) {
      defineName(*names[k], false);
      Var var;
      var.slot = int32_t(k + 1);
      var.type = proc.params[k].type;
      // A ByRef parameter's slot holds a reference, so it is not direct.
      var.direct = !proc.params[k].byRef;
      locals_[names[k]->text] = var;
    }
    procName_ = name.text;
    inFunction_ = function;
    cb_.beginProcedure(std::move(proc));
    endStatement();
    const char* ends = function ? "function" : "sub";
    // block stops at "End Sub" or "End Function", and the two next() calls consume both words.
    block({ends}, name, function ? "Function without End Function" : "Sub without End Sub");
    next();
    next();
    cb_.line = peek().line;
    // Jumps are resolved after the whole body, so labels may lie ahead of their Gotos; an
    // undefined label is reported at the jump.
    for (const Jump& j : jumps_) {
      auto it = labels_.find(j.label);
      if (it == labels_.end()) throw CompileError{j.line, j.column, "label '" + j.label + "' is not defined"};
      cb_.patch(j.at, it->second);
    }
    cb_.endProcedure();
    procName_.clear();
    locals_.clear();  // what follows at module level does not see them
    localConsts_.clear();
    temps_.clear();
  }

  // Statements up to one that starts with a terminator ("end x" for the
  // words after "end", or the word itself); answers the terminator's index.
  size_t block(std::initializer_list<const char*> terminators, const Token& opener, const std::string& missing) {
    // Returns the index in terminators of the word that ended the block, without consuming it.
    Nest nest(*this);
    for (;;) {
      if (peek().kind == Tok::EndOfText) failAt(opener, missing);
      if (separator()) continue;
      size_t k = 0;
      for (const char* t : terminators) {
        // These terminators need a leading End, as in "End If"; the others ("next", "loop",
        // "else", ...) stand alone.
        bool endForm = std::string(t) == "sub" || std::string(t) == "function" || std::string(t) == "if" ||
                       std::string(t) == "select" || std::string(t) == "with";
        if (endForm ? (isName("end") && isName(t, 1)) : isName(t)) return k;
        ++k;
      }
      // A Sub or Function boundary inside a block means the block was never closed; the error
      // points at its opener.
      if ((isName("end") && (isName("sub", 1) || isName("function", 1))) || isName("sub") || isName("function"))
        failAt(opener, missing);
      statement();
      // A one-line If that ends at a word of the enclosing block leaves that word for the block to
      // see, so no statement end is required.
      if (!closesBlock()) endStatement();
    }
  }

  bool labelHere() {
    const Token& t = peek();
    if (!t.atLineStart) return false;
    // A number at a line start is a line-number label, as in "10 Print x".
    if (t.kind == Tok::Number) return true;
    return t.kind == Tok::Name && isPunct(":", 1) && !kStatementWords.count(t.text);
  }

  void statement() {
    cb_.line = peek().line;
    // A new statement frees every temporary of the previous one.
    for (TempSlot& t : temps_) t.busy = false;
    while (labelHere()) {
      const Token& t = next();
      // Number labels use their text form, so that "Goto 10" matches the label "10".
      std::string label = t.kind == Tok::Number ? ToText(t.number) : t.text;
      if (labels_.count(label)) failAt(t, "label '" + label + "' is defined twice");
      // A label marks the code offset at which the statement after it begins.
      labels_[label] = cb_.here();
      acceptPunct(":");
      // A label alone on its line emits nothing.
      if (atEnd()) return;
    }
    cb_.statement();
    const Token& t = peek();
    // A statement begins with a name or with '.', which refers to the innermost With object.
    if (t.kind != Tok::Name && !isPunct(".")) fail("expected a statement");
    const std::string& w = t.text;
    if (t.kind == Tok::Name) {
      if (w == "dim") { next(); return variables(false, false); }
      if (w == "static") { next(); return variables(false, true); }
      if (w == "const") { next(); return constants(false); }
      if (w == "redim") { next(); return redimStatement(); }
      if (w == "erase") { next(); return eraseStatement(); }
      if (w == "if") return ifStatement();
      if (w == "select") return selectStatement();
      if (w == "for") return forStatement();
      if (w == "do") return doStatement();
      if (w == "while") return whileStatement();
      if (w == "with") return withStatement();
      if (w == "exit") return exitStatement();
      // The Jump is emitted with no target and is patched to its label when the procedure ends.
      if (w == "goto") { next(); return jumpTo(cb_.emit(Op::Jump)); }
      if (w == "on") return onErrorStatement();
      if (w == "resume") return resumeStatement();
      if (w == "error") { next(); push(expression()); cb_.emit(Op::RaiseError); return; }
      if (w == "print") return printStatement();
      // A bare "End" stops the script; "End If" and the like are handled by their blocks.
      if (w == "end" && atEnd(1)) { next(); cb_.emit(Op::End); return; }
      if (w == "call") { next(); return callStatement(true); }
      if (w == "let") { next(); return assignment(false); }
      if (w == "set") { next(); return assignment(true); }
      if (w == "option" || w == "sub" || w == "function" || w == "public" || w == "private" || w == "global")
        fail("'" + t.spelled + "' is not allowed inside a procedure");
      if (w == "else" || w == "elseif" || w == "end" || w == "next" || w == "loop" || w == "wend" || w == "case")
        fail("'" + t.spelled + "' without its block");
      // "Name" is refused unless it is being assigned, as in "Name = 1".
      if (kRefusedStatements.count(w) || (w == "name" && !isPunct("=", 1)))
        fail("'" + t.spelled + "' is not supported in scripts");
    }
    // Anything else is an assignment or a procedure call.
    callStatement(false);
  }

  void jumpTo(int32_t at) {
    const Token& t = peek();
    std::string label;
    if (t.kind == Tok::Number) label = ToText(t.number);
    else if (t.kind == Tok::Name) label = t.text;
    else fail("expected a label");
    next();
    jumps_.push_back(Jump{label, at, t.line, t.column});
  }

  // An assignment or a call: both start with a name chain.
  void callStatement(bool explicitCall) {
    // Lets chain treat "Proc (x)" as passing x by value; Call statements keep x by reference.
    parensByValue_ = !explicitCall;
    Link link = chain(true);
    parensByValue_ = false;
    // Without Let, "x = ..." is still an assignment.
    if (!explicitCall && isPunct("=")) return store(link, false);
    switch (link.kind) {
      case Link::Member:
      case Link::Call:
      case Link::CallName:
      case Link::Builtin:
        // Covers "Proc a, b" and also "Proc (a), b": in the latter, chain has already compiled (a)
        // as the first argument, and the comma continues the list.
        if (!atEnd() && (!link.parens || isPunct(","))) {
          if (link.parens) next();
          arguments(link, false);
        }
        // wanted is false, so a function's result is discarded.
        emitCall(link, false);
        return;
      case Link::ErrObject: fail("expected '.Clear' or '.Raise'");
      default: fail("expected '=' or a procedure call");
    }
  }

  void assignment(bool set) {
    Link link = chain(true);
    if (!isPunct("=")) fail("expected '='");
    store(link, set);
  }

  void store(Link& link, bool set) {
    expectPunct("=");
    switch (link.kind) {
      case Link::Variable: {
        Operand v = expression();
        // A plain Let may let the instruction that computed the value write the variable directly.
        if (!set && retarget(v, link.var)) return;
        push(v);
        cb_.emit(link.var.global ? Op::StoreGlobal : Op::Store, link.var.slot, set);
        return;
      }
      case Link::Index:
        // Only an index on a referenced base, such as an array variable, can be assigned; indexing
        // a call's result cannot.
        if (!link.refBase) break;
        push(expression());
        cb_.emit(Op::StoreIndex, link.argc, set);
        return;
      case Link::Member:
        push(expression());
        cb_.emit(Op::MemberSet, link.id, link.argc, set);
        return;
      default: break;
    }
    fail("this cannot be assigned to");
  }

  // ---- name chains ----
  Link chain(bool statement) {
    // After the head, '.', '(' and Err fields repeat in any order, as in "a.b(1).c".
    Link link = head(statement);
    for (;;) {
      if (isPunct(".") && link.kind == Link::ErrObject) {
        next();
        errField(link, statement);
        continue;
      }
      if (isPunct(".")) {
        next();
        const Token& member = identifier();
        // The object so far is put on the stack before its member is named.
        materialize(link);
        link = Link();
        link.kind = Link::Member;
        link.id = cb_.name(member.text);
        continue;
      }
      if (!isPunct("(")) return link;
      next();
      // An array, Variant or Object variable followed by '(' is indexed through a reference, which
      // makes the element assignable.
      if (link.kind == Link::Variable && (link.var.array || link.var.type == VType::Variant || link.var.type == VType::Object)) {
        pushRef(link.var);
        link.kind = Link::Index;
        link.refBase = true;
        link.argc = 0;
        indexList(link);
      } else if ((link.kind == Link::Member || link.kind == Link::Call || link.kind == Link::CallName ||
                  link.kind == Link::Builtin) && !link.parens) {
        link.parens = true;
        if (!isPunct(")")) arguments(link, true);
        expectPunct(")");
        // "Proc (x)" as a statement passes x by value: the parentheses make it an expression.
        if (parensByValue_ && link.argc == 1) cb_.refToValue();
        parensByValue_ = false;
      } else if (link.kind == Link::Variable) {
        // A scalar of a declared type cannot be indexed.
        fail("the variable is not an array");
      } else {
        // Indexes a value already computed, as in "f(1)(2)", where (2) indexes f's result.
        materialize(link);
        link = Link();
        link.kind = Link::Index;
        indexList(link);
      }
    }
  }

  void indexList(Link& link) {
    if (!isPunct(")")) {
      do {
        push(expression());
        ++link.argc;
      } while (acceptPunct(","));
    }
    expectPunct(")");
  }

  // Arguments of a call: a plain variable goes by reference unless the
  // procedure's parameter is ByVal; an empty place is a missing argument.
  void arguments(Link& link, bool inParens) {
    do {
      // An empty position pushes a Missing marker, as in "F(1, , 3)".
      if (isPunct(",") || (inParens && isPunct(")")) || atEnd()) {
        cb_.emit(Op::PushMissing);
      } else {
        Operand arg = expression();
        // Built-ins take values; procedures with a known signature follow each parameter's mode;
        // Member and CallName calls pass plain variables by reference.
        bool byRef = link.kind != Link::Builtin;
        if (link.sig) {
          if (size_t(link.argc) >= link.sig->params.size()) fail("too many arguments");
          byRef = link.sig->params[size_t(link.argc)].byRef;
        }
        if (byRef && arg.kind == Operand::VarRef) pushRef(arg.var);
        else push(arg);
      }
      ++link.argc;
      // The count is checked after each argument, so a 256th argument fails.
      if (link.argc > 255) fail("too many arguments");
    } while (acceptPunct(","));
  }

  // Err.Number and Err.Description are values; Err.Clear and Err.Raise
  // are whole statements, emitted here.
  void errField(Link& link, bool statement) {
    const Token& f = identifier();
    link.kind = Link::Pushed;
    if (f.text == "number") {
      cb_.emit(Op::ErrField, 0);
    } else if (f.text == "description") {
      cb_.emit(Op::ErrField, 1);
    } else if (f.text == "clear" && statement) {
      cb_.emit(Op::ErrClear);
      finished(link);
    } else if (f.text == "raise" && statement) {
      int32_t n = 0;
      bool parens = acceptPunct("(");
      do {
        push(expression());
        ++n;
      } while (n < 3 && acceptPunct(","));
      if (parens) expectPunct(")");
      cb_.emit(Op::ErrRaise, n);
      finished(link);
    } else {
      failAt(f, "Err has no member '" + f.spelled + "'");
    }
  }

  // A statement already emitted whole.
  static void finished(Link& link) {
    // emitCall skips this link, and primary rejects it as a value.
    link.kind = Link::Builtin;
    link.id = -1;
  }

  Link head(bool statement) {
    Link link;
    if (isPunct(".")) {
      if (withSlots_.empty()) fail("'.' outside a With block");
      next();
      // A leading '.' loads the innermost With object from its hidden local.
      cb_.emit(Op::Load, withSlots_.back());
      const Token& member = identifier();
      link.kind = Link::Member;
      link.id = cb_.name(member.text);
      return link;
    }
    const Token& t = identifier();
    const std::string& w = t.text;
    if (w == "err") { link.kind = Link::ErrObject; return link; }
    // Erl is emitted at once, and the link stays Pushed.
    if (w == "erl") { cb_.emit(Op::ErrField, 2); return link; }
    if (w == "true" || w == "false") return constant(Value::Bool(w == "true"));
    if (w == "nothing") return constant(Value::Nothing());
    if (w == "empty") return constant(Value());
    if (w == "null") return constant(Value::Null());
    if (w == "new") failAt(t, "'New' is not supported");
    // Inside a function, its own name without '(' is the result in slot 0; with '(' it is a
    // recursive call.
    if (inFunction_ && w == procName_ && !isPunct("(")) return variable(Var{0, false, cb_.current().locals[0], false, {}});
    if (auto c = localConsts_.find(w); c != localConsts_.end()) return constant(c->second);
    if (auto v = locals_.find(w); v != locals_.end()) return variable(v->second);
    if (auto c = globalConsts_.find(w); c != globalConsts_.end()) return constant(c->second);
    if (auto v = globals_.find(w); v != globals_.end()) return variable(v->second);
    if (auto s = procs_.find(w); s != procs_.end()) {
      link.kind = Link::Call;
      link.sig = &s->second;
      link.id = s->second.index;
      return link;
    }
    if (kRefusedFunctions.count(w)) failAt(t, "'" + t.spelled + "' is not supported in scripts");
    if (int32_t b = FindBuiltin(w); b >= 0) {
      link.kind = Link::Builtin;
      link.id = b;
      return link;
    }
    // Host constants are asked for only when the context supplies the callback.
    if (context_.isConstant && context_.isConstant(w)) {
      cb_.emit(Op::ExtConst, cb_.name(w));
      return link;
    }
    // An unknown name followed by '(', or one that starts a statement without '=', is a late-bound
    // call by name.
    if (isPunct("(") || (statement && !isPunct("="))) {
      link.kind = Link::CallName;
      link.id = cb_.name(w);
      return link;
    }
    // Otherwise it becomes an implicit local typed by its suffix; Option Explicit and module level
    // forbid this.
    if (explicit_ || procName_.empty()) failAt(t, "variable '" + t.spelled + "' is not defined");
    Var var;
    var.type = SuffixType(t.suffix);
    var.slot = cb_.addLocal(var.type);
    locals_[w] = var;
    return variable(var);
  }

  Link constant(Value v) {
    Link link;
    link.kind = Link::Const;
    link.value = std::move(v);
    return link;
  }
  Link variable(const Var& var) {
    Link link;
    link.kind = Link::Variable;
    link.var = var;
    return link;
  }

  void emitCall(Link& link, bool wanted) {
    switch (link.kind) {
      case Link::Member: cb_.emit(Op::Member, link.id, link.argc, wanted); return;
      case Link::Call: {
        const Signature& sig = *link.sig;
        if (wanted && !sig.function) fail("a Sub has no value");
        size_t required = 0;
        for (const ParamInfo& p : sig.params) required += !p.optional;
        // The argument count must lie between the number of non-Optional parameters and the number
        // of all parameters.
        if (size_t(link.argc) < required || size_t(link.argc) > sig.params.size()) fail("wrong number of arguments");
        cb_.emit(Op::Call, link.id, link.argc, wanted);
        return;
      }
      case Link::CallName: cb_.emit(Op::CallName, link.id, link.argc, wanted); return;
      case Link::Builtin: {
        if (link.id < 0) return;  // Err.Clear and Err.Raise, already emitted
        const BuiltinInfo& b = BuiltinAt(link.id);
        // Built-ins check the count against their table entry's minimum and maximum.
        if (link.argc < b.minArgs || link.argc > b.maxArgs) fail(std::string("wrong number of arguments to ") + b.name);
        cb_.emit(Op::Builtin, link.id, link.argc, wanted);
        return;
      }
      default: return;
    }
  }

  // Emits the link's value.
  void materialize(Link& link) {
    switch (link.kind) {
      case Link::Const: cb_.emit(Op::PushConst, cb_.constant(link.value)); break;
      case Link::Variable: cb_.emit(link.var.global ? Op::LoadGlobal : Op::Load, link.var.slot); break;
      case Link::Index: cb_.emit(Op::Index, link.argc); break;
      // Err on its own, used as a value, means Err.Number.
      case Link::ErrObject: cb_.emit(Op::ErrField, 0); break;
      case Link::Pushed: break;
      // Any call link is emitted here as a call whose value is wanted.
      default: emitCall(link, true); break;
    }
    link.kind = Link::Pushed;
  }

  // ---- expressions ----
  // The instruction that pushes a constant, a variable or a temporary.
  std::pair<Op, int32_t> loader(const Operand& v) {
    if (v.kind == Operand::Const) return {Op::PushConst, cb_.constant(v.value)};
    return {v.var.global ? Op::LoadGlobal : Op::Load, v.var.slot};
  }
  void push(const Operand& v) {
    // A Stack operand's code is already emitted; releasing frees its temporary, if it had one.
    if (v.kind != Operand::Stack) {
      auto [op, a] = loader(v);
      cb_.emit(op, a);
    }
    release(v);
  }

  // ---- temporaries and operands on local slots ----
  int32_t takeTemp(VType type) {
    // Reuses a free temporary of the same type, else adds a new local; temporaries stay allocated
    // for the whole procedure.
    for (TempSlot& t : temps_)
      if (!t.busy && t.type == type) {
        t.busy = true;
        return t.slot;
      }
    temps_.push_back(TempSlot{cb_.addLocal(type), type, true});
    return temps_.back().slot;
  }
  void release(const Operand& v) {
    if (v.kind != Operand::Temp) return;
    for (TempSlot& t : temps_)
      if (t.slot == v.var.slot) t.busy = false;
  }
  // Whether the operand can be read where it is, by a local-slot instruction.
  static bool onSlot(const Operand& v) {
    // Global variables are excluded, since slot operands address only local slots and constants.
    return v.kind == Operand::Const || v.kind == Operand::Temp || (v.kind == Operand::VarRef && !v.var.global);
  }
  // Its type when it is sure to hold an Integer, Long or Double, else Variant.
  static VType numericType(const Operand& v) {
    // A ByRef parameter counts as Variant, because its slot holds a reference rather than a
    // number.
    VType t = v.kind == Operand::Const ? v.value.type : v.var.direct ? v.var.type : VType::Variant;
    return NumericType(t) ? t : VType::Variant;
  }
  int32_t slotOperand(const Operand& v) {
    // A constant is encoded as an operand by its constant-table index through ConstOperand.
    return v.kind == Operand::Const ? ConstOperand(cb_.constant(v.value)) : v.var.slot;
  }

  // An operator on two slot operands into a temporary, in the Double or
  // Long form when both are sure to be numbers of those kinds.
  Operand calc(BinOp op, const Operand& left, const Operand& right) {
    VType lt = numericType(left), rt = numericType(right);
    bool numbers = lt != VType::Variant && rt != VType::Variant;
    Op code = Op::Calc;
    VType type = VType::Variant;
    // Example: Double * Long and any numeric '/' use CalcD; Long + Integer uses CalcL; Integer +
    // Integer and numeric comparisons use the general Calc with a Variant result.
    if (numbers && (op == BinOp::Div || (Arithmetic(op) && (lt == VType::Double || rt == VType::Double)))) {
      code = Op::CalcD, type = VType::Double;
    } else if (numbers && Arithmetic(op) && (lt == VType::Long || rt == VType::Long)) {
      code = Op::CalcL, type = VType::Long;
    }
    int32_t b = slotOperand(left), c = slotOperand(right);
    // Releasing before takeTemp lets the result reuse an operand's temporary.
    release(left), release(right);
    Operand r;
    r.kind = Operand::Temp;
    r.var.slot = takeTemp(type);
    r.var.type = type;
    int32_t at = cb_.emit(code, r.var.slot, b, c);
    // The operator goes in the x field; conditionJump reads it back from there.
    cb_.at(at).x = uint8_t(op);
    // Records a numeric comparison, so that conditionJump can choose JumpCmpN.
    numericCompare_ = numbers && Comparison(op) ? at : -1;
    return r;
  }

  // Whether the last instruction wrote the temporary alone.
  bool lastWrote(const Operand& v) {
    if (v.kind != Operand::Temp || cb_.here() == 0) return false;
    const Instr& last = cb_.at(cb_.here() - 1);
    // Only a Calc form whose destination is this temporary qualifies.
    return (last.op == Op::Calc || last.op == Op::CalcD || last.op == Op::CalcL) && last.a == v.var.slot;
  }

  // Lets the instruction that computed a temporary write the variable
  // instead, where it writes values of the variable's type.
  bool retarget(const Operand& v, const Var& var) {
    // Only a direct local qualifies. Example: with Long n, a and b, "n = a + b" makes CalcL write
    // n itself, with no temporary and no Store.
    if (!lastWrote(v) || var.global || !var.direct) return false;
    Instr& last = cb_.at(cb_.here() - 1);
    // CalcD and CalcL write only their own type, so the variable must have that type or be
    // Variant.
    if (last.op != Op::Calc && var.type != VType::Variant && var.type != v.var.type) return false;
    release(v);
    last.a = var.slot;
    return true;
  }

  // Compiles a condition and a jump taken when it is `when`; answers the
  // jump, whose target is patched later. A comparison jumps by itself.
  int32_t conditionJump(bool when) {
    Operand v = expression();
    // When the condition is a comparison Calc, that instruction is rewritten in place into a
    // compare-and-jump, and no Boolean temporary is produced.
    if (lastWrote(v) && Comparison(BinOp(cb_.at(cb_.here() - 1).x))) {
      release(v);
      int32_t at = cb_.here() - 1;
      Instr& in = cb_.at(at);
      // The numeric form is used only when calc recorded this very instruction as comparing two
      // sure numbers.
      in.op = numericCompare_ == at ? Op::JumpCmpN : Op::JumpCmp;
      in.y = when;
      in.a = 0;
      return at;
    }
    push(v);
    // Any other condition is pushed and tested by a plain conditional jump.
    return cb_.emit(when ? Op::JumpTrue : Op::JumpFalse);
  }
  void pushRef(const Var& var) { cb_.emit(var.global ? Op::RefGlobal : Op::RefLocal, var.slot); }

  Operand expression() {
    Nest nest(*this);
    return binary(0);
  }

  // Levels from the loosest: Imp, Eqv, Xor, Or, And, Not, comparisons, &, + -, Mod, \, * /, unary -, ^.
  Operand binary(int level) {
    // Each entry is one precedence level; level 5 is Not, level 6 the comparisons, and one past
    // the last entry is unary minus. Example: in "a + b * c", level 8 takes '+', and its right
    // side, from level 9, binds b * c first.
    static const std::vector<std::vector<std::pair<const char*, BinOp>>> kLevels = {
        {{"imp", BinOp::Imp}}, {{"eqv", BinOp::Eqv}}, {{"xor", BinOp::Xor}}, {{"or", BinOp::Or}},
        {{"and", BinOp::And}}, {}, {},  // Not and the comparisons are handled apart
        {{"&", BinOp::Concat}}, {{"+", BinOp::Add}, {"-", BinOp::Sub}}, {{"mod", BinOp::Mod}},
        {{"\\", BinOp::IntDiv}}, {{"*", BinOp::Mul}, {"/", BinOp::Div}}};
    if (level == 5) return notLevel();
    if (level == 6) return comparison();
    if (level == int(kLevels.size())) return negation();
    Operand left = binary(level + 1);
    for (;;) {
      const Token& t = peek();
      const std::pair<const char*, BinOp>* match = nullptr;
      for (const auto& op : kLevels[size_t(level)])
        if ((t.kind == Tok::Punct || t.kind == Tok::Name) && t.text == op.first) match = &op;
      if (!match) return left;
      next();
      // The loop makes each level group from the left, so "a - b - c" is (a - b) - c.
      left = combine(match->second, std::move(left), level + 1);
    }
  }

  // Two constants fold; two slot operands in a procedure's body compute into
  // a temporary; else both operands go on the stack (the left one before the
  // right one's code).
  Operand combine(BinOp op, Operand left, int rightLevel) {
    // The code offset before the right operand, where the left operand's load is inserted if both
    // must go on the stack.
    int32_t mark = cb_.here();
    // A negative level marks the right side of '^', which is a primary or a negation, so "2 ^ -1"
    // parses.
    Operand right = rightLevel < 0 ? (isPunct("-") ? negation() : primary()) : binary(rightLevel);
    if (left.kind == Operand::Const && right.kind == Operand::Const) {
      try {
        // A fold that raises, such as a division by zero, is compiled normally instead.
        return folded(Binary(op, left.value, right.value));
      } catch (const BasicError&) {
        // left to fail when it runs, where a handler may trap it
      }
    }
    // Outside a procedure there are no local slots, so module-level expressions always use the
    // stack.
    if (cb_.inProcedure() && onSlot(left) && onSlot(right)) return calc(op, left, right);
    if (left.kind != Operand::Stack) {
      auto [load, a] = loader(left);
      cb_.insert(mark, load, a);
      release(left);
    }
    push(right);
    cb_.emit(Op::Binary, int32_t(op));
    return Operand();
  }

  Operand notLevel() {
    // Not binds looser than the comparisons, so "Not a = b" is Not (a = b).
    if (!isName("not")) return binary(6);
    next();
    Nest nest(*this);
    Operand v = notLevel();
    if (v.kind == Operand::Const) return folded(Not(v.value));
    push(v);
    cb_.emit(Op::Not);
    return Operand();
  }

  Operand comparison() {
    Operand left = binary(7);
    for (;;) {
      const Token& t = peek();
      BinOp op;
      if (t.kind == Tok::Punct && (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == "<=" ||
                                   t.text == ">" || t.text == ">="))
        op = ComparisonOp(t.text);
      else if (t.kind == Tok::Name && t.text == "is") op = BinOp::Is;
      else if (t.kind == Tok::Name && t.text == "like") fail("'Like' is not supported");
      else return left;
      next();
      // Comparisons chain from the left: "a < b < c" compares (a < b) with c.
      left = combine(op, std::move(left), 7);
    }
  }

  Operand negation() {
    if (acceptPunct("-")) {
      Nest nest(*this);
      Operand v = negation();
      // Example: "-5" folds to a constant, so no Negate is emitted.
      if (v.kind == Operand::Const) {
        try {
          return folded(Negate(v.value));
        } catch (const BasicError&) {
          // left to fail when it runs
        }
      }
      push(v);
      cb_.emit(Op::Negate);
      return Operand();
    }
    // A unary plus has no effect on its operand.
    if (acceptPunct("+")) {
      Nest nest(*this);
      return negation();
    }
    return power();
  }

  // "^" binds tighter than unary minus and groups from the left.
  Operand power() {
    // Example: "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2 = 64, and "-2 ^ 2" is -(2 ^ 2) = -4.
    Operand left = primary();
    while (acceptPunct("^")) left = combine(BinOp::Pow, std::move(left), -1);
    return left;
  }

  Operand folded(Value v) {
    Operand r;
    r.kind = Operand::Const;
    r.value = std::move(v);
    return r;
  }

  Operand primary() {
    const Token& t = peek();
    if (t.kind == Tok::Number) { next(); return folded(t.number); }
    if (t.kind == Tok::String) { next(); return folded(Value::Str(t.text)); }
    if (acceptPunct("(")) {
      Operand v = expression();
      expectPunct(")");
      if (v.kind == Operand::VarRef) push(v), v = Operand();  // a parenthesised variable is a value
      return v;
    }
    if (t.kind != Tok::Name && !isPunct(".")) fail("expected an expression");
    Link link = chain(false);
    if (link.kind == Link::Const) return folded(link.value);
    // Variables stay VarRef, so callers decide whether to pass a value or a reference.
    if (link.kind == Link::Variable) {
      Operand v;
      v.kind = Operand::VarRef;
      v.var = link.var;
      return v;
    }
    // Err.Clear or Err.Raise cannot stand inside an expression.
    if (link.kind == Link::Builtin && link.id < 0) fail("expected an expression");
    materialize(link);
    return Operand();
  }

  // ---- statements ----
  void redimStatement() {
    // Preserve applies to every name in the statement.
    bool preserve = acceptName("preserve");
    do {
      const Token& name = identifier();
      Var var;
      if (auto v = locals_.find(name.text); v != locals_.end()) var = v->second;
      else if (auto g = globals_.find(name.text); g != globals_.end()) var = g->second;
      else {
        // An unknown name becomes a new local dynamic array with its element type taken from its
        // suffix, unless Option Explicit is on.
        if (explicit_) failAt(name, "variable '" + name.spelled + "' is not defined");
        var.slot = cb_.addLocal(VType::Variant);
        var.array = true;
        var.elem = SuffixType(name.suffix);
        locals_[name.text] = var;
      }
      // A plain Variant variable may be ReDim'd into an array.
      if (!var.array && var.type != VType::Variant) failAt(name, "'" + name.spelled + "' is not an array");
      expectPunct("(");
      auto bounds = boundList();
      expectPunct(")");
      VType elem = var.elem;
      // "As type" overrides the element type for this ReDim only.
      if (acceptName("as")) elem = typeName();
      redimension(var, bounds, preserve, elem);
    } while (acceptPunct(","));
  }

  void eraseStatement() {
    do {
      const Token& name = identifier();
      auto v = locals_.find(name.text);
      Var var;
      if (v != locals_.end()) var = v->second;
      else if (auto g = globals_.find(name.text); g != globals_.end()) var = g->second;
      else failAt(name, "'" + name.spelled + "' is not an array");
      // Each name gets its own reference and Erase instruction.
      pushRef(var);
      cb_.emit(Op::Erase);
    } while (acceptPunct(","));
  }

  void ifStatement() {
    const Token& opener = next();
    // The jump skips the Then branch when the condition is false; it is patched to the next
    // branch.
    int32_t skip = conditionJump(false);
    expectName("then");
    // Anything after Then on the same line, including a ':', makes it a one-line If.
    if (!atEnd() || isPunct(":")) return inlineIf(skip);
    std::vector<int32_t> ends;
    for (;;) {
      size_t which = block({"elseif", "else", "if"}, opener, "If block without End If");
      // Each branch ends with a Jump patched to just after End If.
      ends.push_back(cb_.emit(Op::Jump));
      cb_.patch(skip, cb_.here());
      if (which == 2) break;
      if (which == 1) {
        // Else takes its own line; its block must close with End If.
        next();
        endStatement();
        block({"if"}, opener, "If block without End If");
        break;
      }
      // Consumes ElseIf; a new condition then guards the next branch.
      next();
      cb_.line = peek().line;
      cb_.statement();
      skip = conditionJump(false);
      expectName("then");
    }
    // Consumes "End If".
    next();
    next();
    for (int32_t at : ends) cb_.patch(at, cb_.here());
  }

  // A word that ends an enclosing block also ends a one-line If before it
  // ("For ...: If c Then x = 0: Next").
  bool closesBlock() const {
    // End Sub and End Function are included, so a one-line If stops before them too.
    if (isName("end")) return isName("if", 1) || isName("select", 1) || isName("with", 1) || isName("sub", 1) ||
                              isName("function", 1);
    return isName("next") || isName("loop") || isName("wend") || isName("case");
  }

  void inlineIf(int32_t skip) {
    acceptPunct(":");
    inlineStatements();
    if (isName("else")) {
      int32_t end = cb_.emit(Op::Jump);
      // With an Else, the Then part jumps over the Else part, and the skip lands at the start of
      // Else.
      cb_.patch(skip, cb_.here());
      next();
      inlineStatements();
      cb_.patch(end, cb_.here());
    } else {
      cb_.patch(skip, cb_.here());
    }
  }

  void inlineStatements() {
    Nest nest(*this);
    for (;;) {
      // A bare number after Then or Else, or after a ':', jumps to that line label.
      if (peek().kind == Tok::Number) {  // "Then 100" jumps to a line number
        jumpTo(cb_.emit(Op::Jump));
      } else {
        statement();
      }
      if (isName("else") || peek().kind == Tok::EndOfLine || peek().kind == Tok::EndOfText) return;
      expectPunct(":");
      // A ':' may also lead up to Else, the line end, or a word that closes an enclosing block.
      if (isName("else") || atEnd() || closesBlock()) return;
    }
  }

  void selectStatement() {
    const Token& opener = next();
    expectName("case");
    // The tested value is computed once into a hidden Variant local, and each Case reloads it.
    int32_t value = cb_.addLocal(VType::Variant);
    push(expression());
    cb_.emit(Op::Store, value);
    endStatement();
    std::vector<int32_t> ends;
    for (;;) {
      while (separator()) {}
      if (peek().kind == Tok::EndOfText) failAt(opener, "Select Case without End Select");
      if (isName("end") && isName("select", 1)) break;
      cb_.line = peek().line;
      expectName("case");
      // Case Else must be the last clause; its body runs to End Select.
      if (acceptName("else")) {
        endStatementOrNothing();
        block({"select"}, opener, "Select Case without End Select");
        break;
      }
      std::vector<int32_t> hits;
      do {
        // Each comma-separated test jumps to the body on a hit.
        caseTest(value, hits);
      } while (acceptPunct(","));
      // When no test hits, this Jump goes on to the next Case.
      int32_t miss = cb_.emit(Op::Jump);
      for (int32_t at : hits) cb_.patch(at, cb_.here());
      endStatementOrNothing();
      block({"case", "select"}, opener, "Select Case without End Select");
      // Each body ends by jumping past End Select.
      ends.push_back(cb_.emit(Op::Jump));
      cb_.patch(miss, cb_.here());
    }
    next();
    next();
    for (int32_t at : ends) cb_.patch(at, cb_.here());
  }

  void endStatementOrNothing() {
    if (!atEnd()) fail("expected the end of the statement");
  }

  void caseTest(int32_t value, std::vector<int32_t>& hits) {
    if (acceptName("is")) {
      static const std::set<std::string> kComparisons = {"=", "<>", "<", "<=", ">", ">="};
      const Token& op = next();
      if (op.kind != Tok::Punct || !kComparisons.count(op.text)) failAt(op, "expected a comparison after 'Is'");
      // Example: "Is < 5" tests value < 5.
      cb_.emit(Op::Load, value);
      push(expression());
      cb_.emit(Op::Binary, int32_t(ComparisonOp(op.text)));
      hits.push_back(cb_.emit(Op::JumpTrue));
      return;
    }
    cb_.emit(Op::Load, value);
    Operand lo = expression();
    // A single expression, such as "Case 3", tests value = 3.
    if (!acceptName("to")) {
      push(lo);
      cb_.emit(Op::Binary, int32_t(BinOp::Eq));
      hits.push_back(cb_.emit(Op::JumpTrue));
      return;
    }
    push(lo);
    cb_.emit(Op::Binary, int32_t(BinOp::Ge));
    // For "1 To 5", value >= 1 is tested first; on failure the jump skips the value <= 5 test.
    int32_t below = cb_.emit(Op::JumpFalse);
    cb_.emit(Op::Load, value);
    push(expression());
    cb_.emit(Op::Binary, int32_t(BinOp::Le));
    hits.push_back(cb_.emit(Op::JumpTrue));
    cb_.patch(below, cb_.here());
  }

  Var loopVariable() {
    const Token& name = peek();
    // head(false) lets an undeclared name become an implicit local, as it does in expressions.
    Link link = head(false);
    if (link.kind != Link::Variable || link.var.array) failAt(name, "a loop needs a simple variable");
    return link.var;
  }

  // Global slots are marked through GlobalOperand, so that ForCheck and ForNext can reach them.
  int32_t varOperand(const Var& var) { return var.global ? GlobalOperand(var.slot) : var.slot; }

  // "Next", optionally with the loop variable's name; in "Next j, i" the
  // comma becomes the Next of the enclosing loop.
  void closeFor() {
    next();
    // The name after Next is not checked against the loop variable.
    if (peek().kind != Tok::Name) return;
    next();
    if (!isPunct(",")) return;
    // Rewriting the comma into a Next token lets the enclosing For block find its terminator
    // there.
    Token& comma = toks_[p_];
    comma.kind = Tok::Name;
    comma.text = "next";
    comma.spelled = "Next";
  }

  void forStatement() {
    const Token& opener = next();
    if (acceptName("each")) return forEach(opener);
    Var var = loopVariable();
    expectPunct("=");
    // The start value is stored into the variable before the limit and step are evaluated; all
    // three are evaluated once.
    push(expression());
    cb_.emit(var.global ? Op::StoreGlobal : Op::Store, var.slot);
    int32_t limit = cb_.addLocal(var.type);
    // The step slot must follow the limit slot, because ForCheck and ForNext receive only limit.
    cb_.addLocal(var.type);
    expectName("to");
    push(expression());
    cb_.emit(Op::Store, limit);
    if (acceptName("step")) push(expression());
    else cb_.emit(Op::PushConst, cb_.constant(Value::Integer(1)));
    cb_.emit(Op::Store, limit + 1);
    // ForCheck's target is patched to the loop's end by finishLoop.
    int32_t check = cb_.emit(Op::ForCheck, varOperand(var), limit);
    int32_t body = cb_.here();
    loops_.push_back(Loop{true, {}});
    endStatement();
    block({"next"}, opener, "For without Next");
    cb_.line = peek().line;
    closeFor();
    // Only a direct local of type Long gets the ForNextL form.
    bool longLocal = !var.global && var.direct && var.type == VType::Long;
    // ForNext gets the variable, the limit slot and the body's start.
    cb_.emit(longLocal ? Op::ForNextL : Op::ForNext, varOperand(var), limit, body);
    finishLoop(check);
  }

  void finishLoop(int32_t check) {
    int32_t end = cb_.here();
    // A negative check means the loop has no entry test, as in a Do without a top condition.
    if (check >= 0) cb_.patch(check, end);
    for (int32_t at : loops_.back().exits) cb_.patch(at, end);
    loops_.pop_back();
  }

  void forEach(const Token& opener) {
    Var var = loopVariable();
    expectName("in");
    push(expression());
    // Three consecutive Variant locals begin at state; only the first is passed to the
    // instructions.
    int32_t state = cb_.addLocal(VType::Variant);
    cb_.addLocal(VType::Variant);
    cb_.addLocal(VType::Variant);
    cb_.emit(Op::ForEachInit, state);
    // ForEachNext at the loop top is patched to the loop's end by finishLoop, and the element it
    // yields is stored into the variable.
    int32_t top = cb_.emit(Op::ForEachNext, state);
    cb_.emit(var.global ? Op::StoreGlobal : Op::Store, var.slot);
    loops_.push_back(Loop{true, {}});
    endStatement();
    block({"next"}, opener, "For Each without Next");
    closeFor();
    cb_.emit(Op::Jump, top);
    finishLoop(top);
  }

  void doStatement() {
    const Token& opener = next();
    int32_t top = cb_.here();
    int32_t check = -1;
    if (isName("while") || isName("until")) {
      bool until = next().text == "until";
      // "Do While c" leaves when c is false, and "Do Until c" leaves when c is true.
      check = conditionJump(until);
    }
    loops_.push_back(Loop{false, {}});
    endStatement();
    block({"loop"}, opener, "Do without Loop");
    next();
    cb_.line = peek().line;
    if (isName("while") || isName("until")) {
      // A condition may appear at the top or at the bottom, not at both.
      if (check >= 0) fail("a Do loop has one condition");
      bool until = next().text == "until";
      // "Loop While c" jumps back to the top when c is true, and "Loop Until c" when c is false.
      cb_.patch(conditionJump(!until), top);
    } else {
      cb_.emit(Op::Jump, top);
    }
    finishLoop(check);
  }

  void whileStatement() {
    const Token& opener = next();
    int32_t top = cb_.here();
    int32_t check = conditionJump(false);
    loops_.push_back(Loop{false, {}});
    endStatement();
    block({"wend"}, opener, "While without Wend");
    next();
    cb_.emit(Op::Jump, top);
    finishLoop(check);
  }

  void withStatement() {
    const Token& opener = next();
    // The With object is evaluated once into a hidden local; nested Withs push their own slots.
    int32_t slot = cb_.addLocal(VType::Variant);
    push(expression());
    cb_.emit(Op::Store, slot);
    withSlots_.push_back(slot);
    endStatement();
    block({"with"}, opener, "With without End With");
    next();
    next();
    withSlots_.pop_back();
  }

  void exitStatement() {
    next();
    const Token& what = identifier();
    if (what.text == "sub" || what.text == "function") {
      // Exit Sub is allowed only in a Sub, and Exit Function only in a Function.
      if ((what.text == "function") != inFunction_) failAt(what, "'Exit " + what.spelled + "' outside its procedure");
      cb_.emit(Op::Return);
      return;
    }
    bool isFor = what.text == "for";
    if (!isFor && what.text != "do") failAt(what, "expected 'Sub', 'Function', 'For' or 'Do'");
    // Leaves the innermost loop of the requested kind; Exit For inside a Do inside a For leaves
    // the For.
    for (auto it = loops_.rbegin(); it != loops_.rend(); ++it)
      if (it->isFor == isFor) {
        it->exits.push_back(cb_.emit(Op::Jump));
        return;
      }
    failAt(what, "'Exit " + what.spelled + "' outside a loop");
  }

  void onErrorStatement() {
    next();
    expectName("error");
    if (acceptName("resume")) {
      expectName("next");
      // The OnError argument: 2 for Resume Next, 0 for Goto 0, and 1 for Goto a label, whose
      // target is patched later.
      cb_.emit(Op::OnError, 2);
      return;
    }
    expectName("goto");
    // Only the Integer literal 0 means "Goto 0"; any other number is a line label.
    if (peek().kind == Tok::Number && peek().number.type == VType::Integer && peek().number.i == 0) {
      next();
      cb_.emit(Op::OnError, 0);
      return;
    }
    jumpTo(cb_.emit(Op::OnError, 1));
  }

  void resumeStatement() {
    next();
    // The Resume argument: 0 for plain Resume or Resume 0, 1 for Resume Next, and 2 for Resume to
    // a label.
    if (atEnd()) { cb_.emit(Op::Resume, 0); return; }
    if (acceptName("next")) { cb_.emit(Op::Resume, 1); return; }
    if (peek().kind == Tok::Number && peek().number.type == VType::Integer && peek().number.i == 0) {
      next();
      cb_.emit(Op::Resume, 0);
      return;
    }
    jumpTo(cb_.emit(Op::Resume, 2));
  }

  // Example: "Print a; b," emits Print 0 for a, Print 0 for b, then Print 1 for the comma; the
  // trailing comma means no final Print 2.
  void printStatement() {
    next();
    if (isPunct("#")) fail("'Print #' is not supported in scripts");
    bool newline = true;
    while (!atEnd()) {
      newline = true;
      if (acceptPunct(";")) { newline = false; continue; }
      if (acceptPunct(",")) { cb_.emit(Op::Print, 1); newline = false; continue; }
      push(expression());
      cb_.emit(Op::Print, 0);
    }
    if (newline) cb_.emit(Op::Print, 2);
  }

  // Not const, because closeFor rewrites comma tokens in place.
  std::vector<Token> toks_;
  size_t p_ = 0;
  const CompileContext& context_;
  CodeBuilder cb_;
  bool explicit_ = false;
  // Set only while the head and first parentheses of a call statement are being parsed.
  bool parensByValue_ = false;
  int depth_ = 0;
  // locals_ also holds Static locals, whose slots are global.
  std::map<std::string, Var> globals_, locals_;
  std::map<std::string, Value> globalConsts_, localConsts_;
  std::map<std::string, Signature> procs_;
  std::vector<ModuleArray> moduleArrays_;
  std::string procName_;
  bool inFunction_ = false;
  // Labels and jumps belong to one procedure and are cleared when it begins.
  std::map<std::string, int32_t> labels_;
  std::vector<Jump> jumps_;
  std::vector<Loop> loops_;
  // The innermost With object's slot is at the back.
  std::vector<int32_t> withSlots_;
  std::vector<TempSlot> temps_;
  int32_t numericCompare_ = -1;  // the last comparison of two numbers, computed by Calc
};

}  // namespace

// The context is held by reference for the whole call; any CompileError from the lexer or the
// parser propagates to the caller.
Program Compile(const std::string& text, const CompileContext& context) { return Parser(text, context).run(); }

}  // namespace basic
