// Test start-up: the handle table, the placed objects' class, the documents'
// tests' frame history, and the tests'
// resource library (factory table and templates) as the first library.
#include <gtest/gtest.h>

#include "GetResource.h"
#include "../../document/DocumentDoubles.h"
#include "Handle.h"
#include "PlacedObjects.h"
#include "platform/module.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  InitHandleTable();
  RegisterPlacedObjects();
  SetFrameHistoryFactory([]() -> TFrameHistory* { return new FrameNumbersHistory; });
  SetResourceLibrary1(platform::LoadLibrary("kncommandsres"));
  return RUN_ALL_TESTS();
}
