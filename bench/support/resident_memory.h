// The resident memory of this process, as the kernel counts it.
#pragma once

namespace quillorn::bench {

// VmRSS in KiB; -1 when it cannot be read.
long ResidentKiB();

}  // namespace quillorn::bench
