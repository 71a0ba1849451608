// Benchmarks that measure whole processes run themselves again in a role
// ("--quillorn", "--minimal", with the role's own arguments after it) and
// read what the child prints.
#pragma once

#include <string>
#include <vector>

namespace quillorn::bench {

// Starts `self` with the arguments `args` (the role first), waits for it to
// end and returns what it wrote to standard output (empty if it could not
// start).
std::string RunChild(const char* self, const std::vector<std::string>& args);

}  // namespace quillorn::bench
