#include "RegisterFieldClasses.h"

#include "ClassRegistry.h"
#include "TForce.h"

void RegisterForceClasses() {
  RegisterClass<TForce>("TForce", FourCC("forc"));
  RegisterClass<TTorque>("TTorque", FourCC("torq"));
}
