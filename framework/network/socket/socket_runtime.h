#pragma once

#include <asio/io_context.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace CorvaneFramework {

class SocketTcp;

// The socket runtime: one io_context and the one worker thread that runs every connection's completions.
// Made by the network manager at the first connect; Stop (or destruction) closes every connection still
// open, lets their completions finish and joins the thread, so no socket outlives the context it was made
// on. A later network manager makes a new runtime.
class SocketRuntime {
 public:
  SocketRuntime();
  ~SocketRuntime();
  SocketRuntime(const SocketRuntime&) = delete;
  SocketRuntime& operator=(const SocketRuntime&) = delete;

  asio::io_context& Context() { return context_; }
  // Main thread: connections join at construction so that Stop can reach the ones still open.
  void Register(const std::shared_ptr<SocketTcp>& connection);
  void Stop();
  bool Stopped() const { return stopped_; }

 private:
  asio::io_context context_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::thread worker_;
  std::mutex mutex_;
  std::vector<std::weak_ptr<SocketTcp>> connections_;
  bool stopped_ = false;
};

}  // namespace CorvaneFramework
