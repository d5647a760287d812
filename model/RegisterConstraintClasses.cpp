#include "RegisterConstraintClasses.h"

#include "ClassRegistry.h"
#include "TCustomConstraint.h"
#include "TUICnstr.h"

void RegisterConstraintClasses() {
  RegisterClass<TCustomConstraint>("TCustomConstraint", FourCC("\xFC\xEB\xE4\xEF"));
  RegisterClass<TUICnstr>("TUICnstr", FourCC("UICn"));
  TConstraint::MakeSharedValues();
}
