#include "app/progress_model.h"

#include <cmath>

#include <gtest/gtest.h>

namespace quillorn {
namespace {

TEST(ProgressModel, RefusesAMaximumNotAboveZeroAndKeepsShowingValuesInRange) {
  ProgressModel bar;
  EXPECT_TRUE(bar.SetMaximum(100));
  EXPECT_TRUE(bar.SetValue(40));
  EXPECT_FALSE(bar.SetMaximum(0));
  EXPECT_FALSE(bar.SetMaximum(-5));
  EXPECT_FALSE(bar.SetMaximum(std::nan("")));
  EXPECT_EQ(bar.maximum(), 100);
  EXPECT_TRUE(bar.SetValue(70));  // the step after a refused one still runs
  EXPECT_DOUBLE_EQ(bar.Fraction(), 0.7);
}

TEST(ProgressModel, RefusesAValueOutsideTheRange) {
  ProgressModel bar;
  ASSERT_TRUE(bar.SetValue(30));
  EXPECT_FALSE(bar.SetValue(101));
  EXPECT_FALSE(bar.SetValue(-1));
  EXPECT_EQ(bar.value(), 30);
  EXPECT_TRUE(bar.SetMaximum(20));
  EXPECT_EQ(bar.value(), 20);
}

}  // namespace
}  // namespace quillorn
