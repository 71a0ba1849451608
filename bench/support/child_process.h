// Benchmarks that measure whole processes run themselves again in a role
// ("--quillorn", "--minimal") and read what the child prints.
#pragma once

#include <string>

namespace quillorn::bench {

// Starts `self` with the one argument `role`, waits for it to end and
// returns what it wrote to standard output (empty if it could not start).
std::string RunChild(const char* self, const char* role);

}  // namespace quillorn::bench
