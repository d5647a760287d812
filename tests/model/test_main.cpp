// Test start-up: the handle table and the resource libraries as the
// application sets them up (kndll first, kndll2 second, knerr third), and
// the platform's application for fonts and drawing, and every model class
// registered before the class table is built, once for all suites (classes
// registered after the table is built are not made).
#include <gtest/gtest.h>

#include "ClassRegistry.h"
#include "GetResource.h"
#include "Handle.h"
#include "RegisterBodyClasses.h"
#include "RegisterConstraintClasses.h"
#include "RegisterFieldClasses.h"
#include "TGlobalVectorHandler.h"
#include "TCurvedSlot.h"
#include "TLine.h"
#include "platform/application.h"
#include "platform/module.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  platform::InitApplication(0, nullptr);
  InitHandleTable();
  SetResourceLibrary1(platform::LoadLibrary("kndll"));
  SetResourceLibrary2(platform::LoadLibrary("kndll2"));
  SetResourceLibrary3(platform::LoadLibrary("knerr"));
  RegisterBodyClasses();
  RegisterConstraintClasses();
  RegisterRopeClasses();
  RegisterSpringClasses();
  RegisterSlotClass();
  RegisterPistonClasses();
  RegisterGearClasses();
  RegisterLineClasses();
  RegisterCurvedSlotClasses();
  RegisterForceClasses();
  RegisterFieldClasses();
  RegisterVectorClasses();
  BuildClassTable();
  return RUN_ALL_TESTS();
}
