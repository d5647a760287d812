#pragma once
// The classes, members and constants that extension modules declare, and
// the choice of the member a call means: members resolve in the object's
// class, then its bases; of several declarations under one name (overloads)
// the one whose kind, argument count and argument types fit best wins, the
// first declared on a tie.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basic_kit.h"
#include "basic_vm.h"

namespace basic {

struct ArgDecl {
  int16_t type = 0;
  std::string cls;  // lower case; empty for non-objects
};

struct MemberDecl {
  enum Kind : uint8_t { Property, Function, Command } kind = Property;
  uint16_t flags = 0;
  std::string name;  // lower case
  uint16_t id = 0, setId = ebNO_ID, getId = ebNO_ID;
  int16_t type = 0;  // property type, or a function's result type
  std::string cls;
  int16_t required = 0, maximum = 0;
  std::vector<ArgDecl> args;
};

struct ClassDecl {
  std::string name, spelled, base;  // name and base in lower case
  bool collection = false;
  std::vector<MemberDecl> members;
};

struct ConstDecl {
  std::string name;
  int16_t type = 0;
  std::string cls;
  std::string text;  // a String constant's value
  intptr_t value = 0;
};

// What ebProtoEnd hands out and ebRegisterExtensionsA takes.
struct ProtoTable {
  std::vector<ClassDecl> classes;
  std::vector<ConstDecl> constants;
};

struct ExtModule {
  std::string name;
  ebDISPATCHPROC dispatch;
};

struct ExtClass {
  ClassDecl decl;
  const ExtModule* module;
};

class Extensions {
 public:
  bool add(const std::string& module, const ProtoTable& table, ebDISPATCHPROC dispatch);
  // By "module.class" or by the bare class name, in lower case.
  const ExtClass* findClass(const std::string& name) const;
  bool isA(const ExtClass* c, const std::string& name) const;
  const ConstDecl* constant(const std::string& name) const;
  // The member that a use of `name` with these arguments means; null when
  // none fits (*named tells whether the name exists at all).
  const MemberDecl* choose(const ExtClass* cls, const std::string& name, MemberUse use, const Value* args,
                           int32_t n, const ExtClass** owner, bool* named) const;

 private:
  int32_t fit(const MemberDecl& m, MemberUse use, const Value* args, int32_t n) const;

  std::vector<std::unique_ptr<ExtModule>> modules_;
  std::vector<std::unique_ptr<ExtClass>> classes_;
  std::map<std::string, const ExtClass*> byName_;
  std::map<std::string, ConstDecl> constants_;
};

}  // namespace basic
