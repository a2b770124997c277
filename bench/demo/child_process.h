// A child process of the measuring program: started with its arguments (no shell), its stdout and stderr
// sent to files or its stderr to a pipe the parent reads line by line, stopped when it is dropped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace demo_bench {

class ChildProcess {
 public:
  struct Output {
    std::filesystem::path stdoutFile;  // empty: /dev/null
    std::filesystem::path stderrFile;  // empty with pipeStderr false: /dev/null
    bool pipeStderr = false;           // stderr to a pipe read through ReadLines
  };

  // Throws std::runtime_error when the program cannot be started.
  ChildProcess(const std::vector<std::string>& argv, const Output& output);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // Waits up to `timeout` for stderr lines (pipeStderr only) and returns the complete ones read, without
  // their line ends; the last unterminated piece is returned once the pipe closes. Empty when nothing came.
  std::vector<std::string> ReadLines(std::chrono::milliseconds timeout);
  // Whether the stderr pipe has been read to its end.
  bool StderrClosed() const { return pipe_ < 0; }

  // The exit code once the process ended (128 + signal when a signal ended it); nullopt while it runs.
  std::optional<int> Poll();
  // Waits for the end, up to `timeout`; nullopt when it still runs.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  // SIGTERM, then SIGKILL if it is still running after `grace`; returns the exit code.
  int Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(5000));

 private:
  pid_t pid_ = -1;
  int pipe_ = -1;
  std::string partial_;
  std::optional<int> code_;
};

}  // namespace demo_bench
