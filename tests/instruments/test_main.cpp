// Test start-up: the handle table the model objects allocate from, the
// resource libraries as the application opens them (kndll, kndll2, knerr),
// and the model's classes with the tables' registered before the class
// table is built.
#include <gtest/gtest.h>

#include "ClassRegistry.h"
#include "GetResource.h"
#include "Handle.h"
#include "RegisterBodyClasses.h"
#include "RegisterConstraintClasses.h"
#include "TCurvedSlot.h"
#include "TLine.h"
#include "TTable.h"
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
  RegisterSlotClass();
  RegisterLineClasses();
  RegisterCurvedSlotClasses();
  TTable::Register();
  BuildClassTable();
  return RUN_ALL_TESTS();
}
