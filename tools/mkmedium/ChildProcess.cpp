/*
 * Runs a program with posix_spawnp and gathers its output and exit status or, on Windows, reports
 * that it cannot. RunProgram lays out the arguments and a filtered environment, opens an output
 * pipe and, when asked, a second one already holding the secret, then spawns the child with those
 * ends as descriptors 1, 2 and 3. The parent closes its own copies, reads output until end of
 * file, and only then waits for the child.
 */
#include "ChildProcess.h"

#ifdef _WIN32

namespace mkmedium {

bool CanRunPrograms() {
  return false;
}

ChildRun RunProgram(const std::vector<std::string>&, const ChildOptions&) {
  return {};
}

}  // namespace mkmedium

#else

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;

namespace mkmedium {

namespace {

// A descriptor moved above the standard ones, closed on exec unless given to the child.
int Lifted(int fd) {
  // Staying at 10 or above keeps the pipe ends away from 0 to 3, which the spawn actions overwrite
  // in turn; the copies dup2 makes there lose close-on-exec and so survive into the program.
  int lifted = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  return lifted;
}

bool MakePipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  fds[0] = Lifted(fds[0]);
  fds[1] = Lifted(fds[1]);
  if (fds[0] >= 0 && fds[1] >= 0) return true;
  if (fds[0] >= 0) close(fds[0]);
  if (fds[1] >= 0) close(fds[1]);
  return false;
}

bool Excluded(const char* entry, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // The '=' test demands a full name: excluding PATH drops "PATH=/bin" but keeps "PATHEXT=x".
    if (std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=') {
      return true;
    }
  }
  return false;
}

}  // namespace

bool CanRunPrograms() {
  return true;
}

ChildRun RunProgram(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildRun run;
  if (argv.empty()) return run;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!Excluded(*e, options.withoutEnvironment)) env.push_back(*e);
  }
  env.push_back(nullptr);

  int output[2];
  if (!MakePipe(output)) return run;
  int secret[2] = {-1, -1};
  if (!options.secretOnFd3.empty()) {
    // The pipe holds the whole secret before the child starts, so nothing waits on it.
    if (options.secretOnFd3.size() >= PIPE_BUF || !MakePipe(secret) ||
        write(secret[1], options.secretOnFd3.data(), options.secretOnFd3.size()) !=
            static_cast<ssize_t>(options.secretOnFd3.size())) {
      close(output[0]);
      close(output[1]);
      if (secret[0] >= 0) close(secret[0]), close(secret[1]);
      return run;
    }
    // With the write end gone, the child meets end of file right after the secret.
    close(secret[1]);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_adddup2(&actions, output[1], 2);
  if (secret[0] >= 0) posix_spawn_file_actions_adddup2(&actions, secret[0], 3);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // A write end left open here would keep the read loop from ever seeing end of file.
  close(output[1]);
  if (secret[0] >= 0) close(secret[0]);
  if (spawned != 0) {
    close(output[0]);
    return run;
  }

  char buffer[4096];
  // Draining comes before waitpid, since a child blocked on a full pipe would never exit.
  for (;;) {
    ssize_t n = read(output[0], buffer, sizeof buffer);
    if (n > 0) {
      run.output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(output[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // posix_spawnp reports a program it cannot find as the child's exit status 127.
  run.started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127 && run.output.empty());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace mkmedium

#endif
