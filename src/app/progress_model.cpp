/*
 * Both setters check before they store, so Fraction's divisor stays above zero and a NaN value is
 * refused.
 */
#include "app/progress_model.h"

#include <algorithm>

namespace quillorn {

bool ProgressModel::SetMaximum(double maximum) {
  if (!(maximum > 0)) return false;  // also refuses NaN
  maximum_ = maximum;
  value_ = std::min(value_, maximum_);
  return true;
}

bool ProgressModel::SetValue(double value) {
  if (!(value >= 0 && value <= maximum_)) return false;
  value_ = value;
  return true;
}

}  // namespace quillorn
