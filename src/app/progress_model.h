// The progress bar's numbers: a maximum above 0 and a value within 0..maximum.
// A number the bar cannot take is refused and the bar keeps what it had.
#pragma once

namespace quillorn {

class ProgressModel {
 public:
  // False, and nothing changed, for a maximum not above 0. A value above a
  // lowered maximum is brought down to it.
  bool SetMaximum(double maximum);
  // False, and nothing changed, for a value outside 0..maximum.
  bool SetValue(double value);

  double maximum() const { return maximum_; }
  double value() const { return value_; }
  double Fraction() const { return value_ / maximum_; }

 private:
  double maximum_ = 100;
  double value_ = 0;
};

}  // namespace quillorn
