// Test start-up: the handle table the model objects allocate from.
#include <gtest/gtest.h>

#include "Handle.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  InitHandleTable();
  return RUN_ALL_TESTS();
}
