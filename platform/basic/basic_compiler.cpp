/*
 * Implements the code builder that the parser drives. Each emit appends an instruction together
 * with the current source line, so the code and lines vectors stay the same length and share
 * indexes. Constants and names are pooled through maps, so repeated uses share one index.
 * Procedures are opened with beginProcedure and closed with endProcedure. Forward jumps are
 * emitted first and patched once their target is known. Lower is the case folding used for names
 * here, in extensions and in Format.
 */
#include "basic_compiler.h"

namespace basic {

std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& ch : out) {
    auto c = static_cast<unsigned char>(ch);
    // Folds ASCII A to Z and the Latin-1 capitals 0xC0 to 0xDE, except 0xD7; adding 32 gives the
    // small letter, e.g. 'A' (65) becomes 'a' (97).
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) ch = char(c + 32);
  }
  return out;
}

// Linear search over folded names, so lookup ignores case; the first match wins and -1 means none.
int32_t Program::find(const std::string& name) const {
  std::string key = Lower(name);
  for (size_t k = 0; k < procs.size(); ++k)
    if (Lower(procs[k].name) == key) return int32_t(k);
  return -1;
}

bool DirectSlot(const Procedure& proc, int32_t slot) {
  // Slot 0 is the result, slots 1 to params.size() are the parameters and later slots are locals.
  // With two parameters, for example, slot 2 is params[1] and is read directly only if that
  // parameter is not ByRef.
  return slot == 0 || slot > int32_t(proc.params.size()) || !proc.params[size_t(slot - 1)].byRef;
}

int32_t CodeBuilder::emit(Op op, int32_t a, int32_t b, int32_t c) {
  // The lines vector grows in step with code, so lines[k] is the source line of code[k].
  program_.code.push_back(Instr{op, 0, 0, a, b, c});
  program_.lines.push_back(line);
  return here() - 1;
}

void CodeBuilder::insert(int32_t at, Op op, int32_t a) {
  program_.code.insert(program_.code.begin() + at, Instr{op, 0, 0, a, 0, 0});
  program_.lines.insert(program_.lines.begin() + at, line);
}

void CodeBuilder::patch(int32_t at, int32_t target) {
  Instr& in = program_.code[size_t(at)];
  // Each jumping op keeps its target in a fixed operand: b for OnError, Resume and ForEachNext, c
  // for the three For ops, and a for every other op.
  switch (in.op) {
    case Op::OnError:
    case Op::Resume:
    case Op::ForEachNext: in.b = target; break;
    case Op::ForCheck:
    case Op::ForNext:
    case Op::ForNextL: in.c = target; break;
    default: in.a = target; break;
  }
}

void CodeBuilder::refToValue() {
  // Only a trailing RefLocal or RefGlobal is rewritten; any other last instruction is left as it
  // is.
  Instr& last = program_.code.back();
  if (last.op == Op::RefLocal) last.op = Op::Load;
  else if (last.op == Op::RefGlobal) last.op = Op::LoadGlobal;
}

void CodeBuilder::statement() {
  auto& starts = current().statements;
  if (starts.empty() || starts.back() != here()) starts.push_back(here());  // declarations emit no code
}

int32_t CodeBuilder::constant(const Value& v) {
  // The key is the type byte followed by the text for strings, or the raw bits otherwise, so
  // Integer 1 and Long 1 get separate pool entries.
  std::string key(1, char(v.type));
  key += v.type == VType::String ? v.text() : std::string(reinterpret_cast<const char*>(&v.bits), sizeof v.bits);
  auto it = constants_.find(key);
  if (it != constants_.end()) return it->second;
  program_.constants.push_back(v);
  return constants_[key] = int32_t(program_.constants.size() - 1);
}

int32_t CodeBuilder::name(const std::string& text) {
  // Names are stored folded, so "Foo" and "FOO" share one index.
  std::string key = Lower(text);
  auto it = names_.find(key);
  if (it != names_.end()) return it->second;
  program_.names.push_back(key);
  return names_[key] = int32_t(program_.names.size() - 1);
}

int32_t CodeBuilder::beginProcedure(Procedure proc) {
  // The procedure's code begins at the next instruction to be emitted.
  proc.codeStart = here();
  program_.procs.push_back(std::move(proc));
  current_ = int32_t(program_.procs.size() - 1);
  return current_;
}

int32_t CodeBuilder::addLocal(VType type) {
  current().locals.push_back(type);
  return int32_t(current().locals.size() - 1);
}

void CodeBuilder::endProcedure() {
  // Every procedure ends with a Return, and codeEnd is one past it.
  emit(Op::Return);
  current().codeEnd = here();
  current_ = -1;
}

int32_t CodeBuilder::addGlobal(VType type) {
  program_.globals.push_back(type);
  return int32_t(program_.globals.size() - 1);
}

}  // namespace basic
