/*
 * Runs a program with its standard output sent into a pipe, gathers that output until the pipe
 * ends, then reaps the child.
 */
#include "support/child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillorn::bench {

std::string RunChild(const char* self, const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv{const_cast<char*>(self)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go before the loop below: while it is open, read
  // would never return 0, and the loop would wait forever after the child ended.
  close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while (started && (n = read(out[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  if (started) waitpid(pid, nullptr, 0);
  return text;
}

}  // namespace quillorn::bench
