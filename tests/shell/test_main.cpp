/*
 * Runs the shell tests on Qt's offscreen platform unless QT_QPA_PLATFORM is already set.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::InitApplication(argc, argv);
  return RUN_ALL_TESTS();
}
