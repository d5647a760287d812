// Test start-up: the handle table, the test classes, and the resource
// libraries with the tests' factory table searched first.
#include <gtest/gtest.h>

#include "GetResource.h"
#include "Handle.h"
#include "RecordObjects.h"
#include "DocumentDoubles.h"
#include "platform/module.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  InitHandleTable();
  RegisterTestClasses();
  SetFrameHistoryFactory([]() -> TFrameHistory* { return new FrameNumbersHistory; });
  SetResourceLibrary1(platform::LoadLibrary("kndocumentres"));
  SetResourceLibrary2(platform::LoadLibrary("kndll"));
  SetResourceLibrary3(platform::LoadLibrary("knerr"));
  return RUN_ALL_TESTS();
}
