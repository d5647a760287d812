// Test start-up: the handle table and the resource libraries as the
// application sets them up (kndll first, kndll2 second, knerr third), and
// the platform's application for fonts and drawing.
#include <gtest/gtest.h>

#include "GetResource.h"
#include "Handle.h"
#include "platform/application.h"
#include "platform/module.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  platform::InitApplication(0, nullptr);
  InitHandleTable();
  SetResourceLibrary1(platform::LoadLibrary("kndll"));
  SetResourceLibrary2(platform::LoadLibrary("kndll2"));
  SetResourceLibrary3(platform::LoadLibrary("knerr"));
  return RUN_ALL_TESTS();
}
