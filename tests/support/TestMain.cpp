/*
 * Lets GoogleTest take its flags from argv, then runs the tests.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  pc::Log::SetQuietWhenCaptured(true);
  return RUN_ALL_TESTS();
}
