/*
 * Logs a warning and an info line under a capture, then checks their count, order, exact text and
 * first level.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

TEST(Log, CaptureKeepsExactTextAndLevel) {
  pc::LogCapture capture;
  pc::Log::Warning("No resource at Prefabs/UI/Missing");
  pc::Log::Info("plain");
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0].level, pc::LogLevel::Warning);
  EXPECT_EQ(capture.Lines()[0].text, "No resource at Prefabs/UI/Missing");
  EXPECT_EQ(capture.Count("plain"), 1);
}
