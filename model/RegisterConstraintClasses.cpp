/*
 * Splits the start-up registration of the constraint classes into one function per family, each
 * calling RegisterClass with a class name and four-character code. RegisterConstraintClasses also
 * builds the values shared by all constraints, after registering its three classes. Some codes are
 * given as raw byte strings rather than letters, and the piston family registers the base TPiston
 * before its two sided variants.
 */
#include "RegisterConstraintClasses.h"

#include "ClassRegistry.h"
#include "TCustomConstraint.h"
#include "TDamperBase.h"
#include "TGear.h"
#include "TLRope.h"
#include "TPin.h"
#include "TPiston.h"
#include "TRRope.h"
#include "TSlot.h"
#include "TSpringBase.h"
#include "TUICnstr.h"

void RegisterConstraintClasses() {
  RegisterClass<TXCnstr>("TXCnstr", FourCC("expC"));
  RegisterClass<TCustomConstraint>("TCustomConstraint", FourCC("\xFC\xEB\xE4\xEF"));
  RegisterClass<TUICnstr>("TUICnstr", FourCC("UICn"));
  TConstraint::MakeSharedValues();
}

void RegisterRopeClasses() {
  RegisterClass<TPin>("TPin", FourCC("pin_"));
  RegisterClass<TLRope>("TLRope", FourCC("rope"));
  RegisterClass<TRRope>("TRRope", FourCC("lckR"));
  // The rod joins the rope family, under a code spelled the same as its class name.
  RegisterClass<TRod>("TRod", FourCC("TRod"));
}

void RegisterSlotClass() { RegisterClass<TSlot>("TSlot", FourCC("slot")); }

void RegisterSpringClasses() {
  RegisterClass<TLSpring>("TLSpring", FourCC("spng"));
  RegisterClass<TRSpring>("TRSpring", FourCC("spnR"));
  RegisterClass<TLDamper>("TLDamper", FourCC("damp"));
  RegisterClass<TRDamper>("TRDamper", FourCC("damR"));
  RegisterClass<TLDampSpring>("TLDampSpring", FourCC("dS_L"));
  RegisterClass<TRDampSpring>("TRDampSpring", FourCC("dS_R"));
}

void RegisterPistonClasses() {
  RegisterClass<TPiston>("TPiston", FourCC("\xE5\x63\x74\xFB"));
  RegisterClass<TLPiston>("TLPiston", FourCC("pist"));
  RegisterClass<TRPiston>("TRPiston", FourCC("pisR"));
}

void RegisterGearClasses() {
  RegisterClass<TGear>("TGear", FourCC("Gear"));
  RegisterClass<TGearCnstr>("TGearCnstr", FourCC("GCst"));
  RegisterClass<TGearCnstrPoint>("TGearCnstrPoint", FourCC("GCPt"));
}
