#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/NumberText.h"

namespace pc {
namespace {

// The web build reads and writes decimals by hand; here the same texts go both ways, so the
// hand-made readers answer as the standard library's do.
TEST(NumberTextTest, ReadingByHandAnswersAsTheStandardLibrary) {
  for (const char* text :
       {"0",    "7",        "-3",  "0.5", ".5",    "5.",     "1e3",  "2.5E-2", "1e+2", "1e",
        "1e+",  "-",        "",    " 1",  "1 ",    "+1",     "0x10", "1.2.3",  "abc",  "inf",
        "-INF", "infinity", "nan", "1,5", "1e400", "1e-400", "0.75", "00012"}) {
    SCOPED_TRACE(text);
    const std::optional<double> library = ParseDecimal(text);
    const std::optional<double> byHand = ParseDecimalByHand(text);
    ASSERT_EQ(byHand.has_value(), library.has_value());
    if (!library) continue;
    if (std::isnan(*library)) {
      EXPECT_TRUE(std::isnan(*byHand));
    } else {
      EXPECT_EQ(*byHand, *library);
    }
  }
}

TEST(NumberTextTest, WritingByHandGivesTheShortestPlainDigits) {
  for (const float value : {0.0f, 7.0f, 2.5f, -3.25f, 0.1f, 100000.0f, 1.0e9f, 123.456f, 1.0e-7f,
                            16777217.0f, 3.4e38f}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(FormatShortestFixedByHand(value), FormatShortestFixed(value));
  }
  EXPECT_EQ(FormatShortestFixed(100000.0f), "100000");
  EXPECT_EQ(FormatShortestFixed(2.5f), "2.5");
}

}  // namespace
}  // namespace pc
