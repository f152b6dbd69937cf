// The double fork that starts a program file (Spawn.h). A short-lived middle
// process makes a session of its own, starts the program and exits at once,
// which hands the program to init to reap. The middle process reports the
// program's process id, and the program reports a failed exec, through a
// close-on-exec pipe; a pipe that closes with no report means the exec
// succeeded.
#include "Spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "LaunchContext.h"
#include "WaylandActivation.h"

extern char** environ;

namespace processes {
namespace {

struct Report {
  enum Kind : int { Forked, ForkFailed, ChdirFailed, ExecFailed } kind;
  int value;
};

void Send(int fd, Report report) {
  while (write(fd, &report, sizeof report) < 0 && errno == EINTR) {
  }
}

// Runs in the program's own process between fork and exec, where only
// async-signal-safe calls are allowed. A signal we ignore or block would stay
// ignored or blocked in the program, so both are put back to the defaults.
[[noreturn]] void BecomeProgram(int reportFd, const char* program, char* const* argv, char* const* envp,
                                const char* directory) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaction(signal, &byDefault, nullptr);

  if (*directory && chdir(directory) != 0) {
    Send(reportFd, {Report::ChdirFailed, errno});
    _exit(127);
  }
  execve(program, argv, envp);
  Send(reportFd, {Report::ExecFailed, errno});
  _exit(127);
}

}  // namespace

Started StartFile(const std::string& program, const std::vector<std::string>& args, const std::string& directory) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // Made before the fork: the child may not allocate.
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry)
    if (!launching::IsOwnStartVariable(*entry)) envp.push_back(*entry);
  // The token that lets the program's window come to the front on Wayland.
  const std::string token = wayland::NewActivationToken();
  std::string tokenEntry = "XDG_ACTIVATION_TOKEN=" + token, idEntry = "DESKTOP_STARTUP_ID=" + token;
  if (!token.empty()) envp.insert(envp.end(), {tokenEntry.data(), idEntry.data()});
  envp.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {errno, -1};
  const pid_t middle = fork();
  if (middle < 0) {
    const int error = errno;
    close(fds[0]);
    close(fds[1]);
    return {error, -1};
  }
  if (middle == 0) {
    close(fds[0]);
    setsid();
    const pid_t pid = fork();
    if (pid == 0) BecomeProgram(fds[1], program.c_str(), argv.data(), envp.data(), directory.c_str());
    Send(fds[1], pid < 0 ? Report{Report::ForkFailed, errno} : Report{Report::Forked, pid});
    _exit(0);
  }

  close(fds[1]);
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  // The pipe ends when the middle process has exited and the program has
  // exec'd or failed to; their reports may come in either order.
  // A middle process that died before its report counts as a fork failure.
  Started started{EAGAIN, -1};
  bool failed = false;
  Report report;
  for (;;) {
    ssize_t got = read(fds[0], &report, sizeof report);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof report)) break;
    if (report.kind == Report::Forked && !failed) {
      started = {0, report.value};
    } else if (report.kind != Report::Forked) {
      failed = true;
      started = {report.kind == Report::ChdirFailed ? ENOTDIR : report.value, -1};
    }
  }
  close(fds[0]);
  return started;
}

}  // namespace processes
