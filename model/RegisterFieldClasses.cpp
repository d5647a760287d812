/*
 * Registers the force and torque classes and, in a separate function, the interaction groups with
 * their field constraints, each by name and four-character code. The two functions share no state.
 * The collision group is the only group registered without a matching constraint class.
 */
#include "RegisterFieldClasses.h"

#include "ClassRegistry.h"
#include "TFieldCnstr.h"
#include "TFieldGroup.h"
#include "TForce.h"

void RegisterForceClasses() {
  RegisterClass<TForce>("TForce", FourCC("forc"));
  RegisterClass<TTorque>("TTorque", FourCC("torq"));
}

void RegisterFieldClasses() {
  RegisterClass<TCollisionGroup>("TCollisionGroup", FourCC("colg"));
  RegisterClass<TGravGroup>("TGravGroup", FourCC("grvg"));
  RegisterClass<TAirGroup>("TAirGroup", FourCC("airg"));
  RegisterClass<TElectGroup>("TElectGroup", FourCC("e g "));
  RegisterClass<TCustomGroup>("TCustomGroup", FourCC("cusg"));
  RegisterClass<TGravCnstr>("TGravCnstr", FourCC("grvC"));
  RegisterClass<TAirCnstr>("TAirCnstr", FourCC("airC"));
  RegisterClass<TElectCnstr>("TElectCnstr", FourCC("e C "));
  RegisterClass<TCustomCnstr>("TCustomCnstr", FourCC("cusC"));
}
