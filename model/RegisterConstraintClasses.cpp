#include "RegisterConstraintClasses.h"

#include "ClassRegistry.h"
#include "TCustomConstraint.h"
#include "TLRope.h"
#include "TPin.h"
#include "TRRope.h"
#include "TSlot.h"
#include "TUICnstr.h"

void RegisterConstraintClasses() {
  RegisterClass<TCustomConstraint>("TCustomConstraint", FourCC("\xFC\xEB\xE4\xEF"));
  RegisterClass<TUICnstr>("TUICnstr", FourCC("UICn"));
  TConstraint::MakeSharedValues();
}

void RegisterRopeClasses() {
  RegisterClass<TPin>("TPin", FourCC("pin_"));
  RegisterClass<TLRope>("TLRope", FourCC("rope"));
  RegisterClass<TRRope>("TRRope", FourCC("lckR"));
  RegisterClass<TRod>("TRod", FourCC("TRod"));
}

void RegisterSlotClass() { RegisterClass<TSlot>("TSlot", FourCC("slot")); }
