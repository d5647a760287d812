/*
 * Keeps the classes and constants that extension modules register, and picks the declared member a
 * use refers to. add records a module only once, under its folded name, and indexes each class
 * both as module.class and by its bare name. choose walks the object's class and then its bases,
 * scores each member of the requested name through fit, and returns the best member of the first
 * class that has one. isA and choose follow base names through findClass and stop after 64 levels,
 * so a cycle of bases cannot loop forever.
 */
#include "basic_extensions.h"

namespace basic {
namespace {

// Lies below choose's starting best score of -1, so a member scored kNoFit is never picked.
constexpr int32_t kNoFit = -1000;

}  // namespace

bool Extensions::add(const std::string& module, const ProtoTable& table, ebDISPATCHPROC dispatch) {
  std::string key = Lower(module);
  for (const auto& m : modules_)
    if (m->name == key) return false;
  modules_.push_back(std::make_unique<ExtModule>(ExtModule{key, dispatch}));
  const ExtModule* mod = modules_.back().get();
  for (const ClassDecl& c : table.classes) {
    classes_.push_back(std::make_unique<ExtClass>(ExtClass{c, mod}));
    const ExtClass* cls = classes_.back().get();
    byName_[key + "." + c.name] = cls;
    // emplace keeps the first class under a bare name, so a later module's class of the same name
    // is reachable only as module.class.
    byName_.emplace(c.name, cls);
  }
  // As with classes, the first constant registered under a name wins.
  for (const ConstDecl& c : table.constants) constants_.emplace(c.name, c);
  return true;
}

const ExtClass* Extensions::findClass(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

bool Extensions::isA(const ExtClass* c, const std::string& name) const {
  const ExtClass* want = findClass(name);
  // If name is unknown, want is null, and the walk ends only when c runs out, giving false.
  for (int depth = 0; c && depth < 64; ++depth) {
    if (c == want) return true;
    c = c->decl.base.empty() ? nullptr : findClass(c->decl.base);
  }
  return false;
}

const ConstDecl* Extensions::constant(const std::string& name) const {
  auto it = constants_.find(name);
  return it == constants_.end() ? nullptr : &it->second;
}

// How well a declaration fits a use: higher is better, negative not at all.
int32_t Extensions::fit(const MemberDecl& m, MemberUse use, const Value* args, int32_t n) const {
  bool assign = use == MemberUse::Let || use == MemberUse::Set;
  if (m.kind == MemberDecl::Property) {
    // A property can be assigned only with a setter and exactly one value. When read, it fits best
    // with no arguments (10) but still fits with arguments (1).
    if (assign) return m.setId != ebNO_ID && n == 1 ? 10 : kNoFit;
    return m.getId != ebNO_ID ? (n == 0 ? 10 : 1) : kNoFit;
  }
  if (assign || n < m.required || n > m.maximum || size_t(n) > m.args.size()) return kNoFit;
  if (use == MemberUse::Get && m.kind == MemberDecl::Command) return kNoFit;
  // A kind that matches the use scores 6, otherwise 5. For example, a function read for its value
  // scores 6, and the same function called as a statement scores 5.
  int32_t score = (m.kind == MemberDecl::Command) == (use == MemberUse::Call) ? 6 : 5;
  for (int32_t k = 0; k < n; ++k) {
    const Value& v = args[k].deref();
    int16_t type = int16_t(m.args[size_t(k)].type & ~ebTYPE_BYREF);
    // Object parameters accept only objects: Nothing or an untyped parameter adds 1, a subclass 3
    // and the exact class 4. For comparison, a String passed to a string parameter adds 2 and a
    // number adds 0.
    if (type == ebTYPE_OBJECT) {
      if (v.type != VType::Object) return kNoFit;
      const std::string& cls = m.args[size_t(k)].cls;
      if (!v.obj || cls.empty()) score += 1;
      else if (isA(static_cast<const ExtClass*>(v.cls), cls)) score += v.cls == findClass(cls) ? 4 : 3;
      else return kNoFit;
    } else if (type == ebTYPE_STRING) {
      if (v.type == VType::Object) return kNoFit;
      score += v.type == VType::String ? 2 : 0;
    } else {
      if (v.type == VType::Object) return kNoFit;
      score += v.type == VType::String ? 0 : 2;
    }
  }
  return score;
}

const MemberDecl* Extensions::choose(const ExtClass* cls, const std::string& name, MemberUse use, const Value* args,
                                     int32_t n, const ExtClass** owner, bool* named) const {
  *named = false;
  for (int depth = 0; cls && depth < 64; ++depth) {
    const MemberDecl* best = nullptr;
    int32_t bestScore = -1;
    for (const MemberDecl& m : cls->decl.members) {
      if (m.name != name) continue;
      *named = true;
      int32_t score = fit(m, use, args, n);
      // Strictly greater keeps the first declared member on ties.
      if (score > bestScore) best = &m, bestScore = score;
    }
    // If every same-named member here failed to fit, the search continues into the base; owner
    // reports the class where the member was found.
    if (best) {
      *owner = cls;
      return best;
    }
    cls = cls->decl.base.empty() ? nullptr : findClass(cls->decl.base);
  }
  return nullptr;
}

}  // namespace basic
