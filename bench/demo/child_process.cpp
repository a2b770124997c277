/*
 * Starts a program with posix_spawn, gathers its stderr through a file or a pipe, and reduces its
 * end to one exit code. The constructor sets pid_ and, when asked, the read end in pipe_;
 * ReadLines drains that pipe and closes it at its end. Poll reaps the process and keeps the result
 * in code_, and Wait and Stop go through it first, so a reaped pid is neither waited for nor
 * signalled again.
 */
#include "bench/demo/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace demo_bench {

namespace {
int CodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Adds "open FILE (or /dev/null) as fd" to the spawn's actions.
void Redirect(posix_spawn_file_actions_t& actions, int fd, const std::filesystem::path& file) {
  const std::string path = file.empty() ? std::string("/dev/null") : file.string();
  posix_spawn_file_actions_addopen(&actions, fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}
}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Output& output) {
  if (argv.empty()) throw std::invalid_argument("no program to start");
  int fds[2] = {-1, -1};
  // O_CLOEXEC keeps both pipe ends out of the started program; the copy that dup2 makes on fd 2
  // does not carry the flag and stays open.
  if (output.pipeStderr && pipe2(fds, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  Redirect(actions, 1, output.stdoutFile);
  if (output.pipeStderr) {
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  } else {
    Redirect(actions, 2, output.stderrFile);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or the read end would never report end of file after the
  // child exits.
  if (output.pipeStderr) close(fds[1]);
  if (rc != 0) {
    if (output.pipeStderr) close(fds[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  }
  pipe_ = output.pipeStderr ? fds[0] : -1;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !Poll()) Stop(std::chrono::milliseconds(2000));
  if (pipe_ >= 0) close(pipe_);
}

std::vector<std::string> ChildProcess::ReadLines(std::chrono::milliseconds timeout) {
  std::vector<std::string> lines;
  if (pipe_ < 0) return lines;
  pollfd p{pipe_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return lines;
  char buffer[65536];
  const ssize_t n = read(pipe_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return lines;
  if (n <= 0) {
    close(pipe_);
    pipe_ = -1;
    if (!partial_.empty()) lines.push_back(std::move(partial_));
    partial_.clear();
    return lines;
  }
  partial_.append(buffer, static_cast<std::size_t>(n));
  std::size_t start = 0;
  // Pieces are joined across reads: with "ab" kept from before, reading "c\nde\nf" yields "abc"
  // and "de" and leaves "f" for the next call.
  for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(partial_.substr(start, end - start));
  partial_.erase(0, start);
  return lines;
}

std::optional<int> ChildProcess::Poll() {
  if (code_ || pid_ <= 0) return code_;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) code_ = CodeOf(status);
  return code_;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!Poll()) {
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return code_;
}

int ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (Poll()) return *code_;
  kill(pid_, SIGTERM);
  if (auto code = Wait(grace)) return *code;
  // SIGKILL cannot be caught or ignored, so the wait that follows can block without a limit.
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  code_ = CodeOf(status);
  return *code_;
}

}  // namespace demo_bench
