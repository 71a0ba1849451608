// A listening TCP socket on 127.0.0.1 at a port the system picks, for the
// servers that tests and benchmarks run.
#pragma once

namespace quillorn::testing {

struct LoopbackListener {
  int socket = -1;
  int port = 0;
};

// Listens with room for `backlog` waiting connections; throws when it cannot.
LoopbackListener ListenOnLoopback(int backlog = 16);

}  // namespace quillorn::testing
