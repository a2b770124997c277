#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace CorvaneFramework {

// Reads the answer of the direct TLS exchange as it arrives, in reads of any size: the header block up to
// CR LF CR LF (at most kMaxHeaderBytes), the status line (version, code, optional reason), then a body of
// Content-Length bytes (name matched without regard to case, value trimmed) or a chunked body. Bytes are
// kept raw and turned into text once, so a character split across reads is not lost.
class DirectResponseParser {
 public:
  static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
  static constexpr std::int64_t kMaxBodyBytes = std::int64_t{1} << 30;

  enum class State { Headers, Body, Done, Failed };

  // Takes the next bytes of the stream; returns the state after them.
  State Feed(const char* data, std::size_t size);
  // The peer closed the stream: a response that is not complete by now fails.
  State Finish();

  State state() const { return state_; }
  int status() const { return status_; }
  // The first word of the reason phrase ("Not" for "Not Found"); empty when the line has none.
  const std::string& reason() const { return reason_; }
  const std::string& body() const { return body_; }
  // Why the response was refused (state Failed).
  const std::string& error() const { return error_; }

 private:
  State Fail(std::string why);
  State ParseHeaderBlock();
  State FeedBody(const char* data, std::size_t size);
  State FeedChunked(const char* data, std::size_t size);

  enum class Chunk { Size, Data, DataEnd, Trailer };

  State state_ = State::Headers;
  std::string head_;
  std::string body_;
  std::string error_;
  std::string reason_;
  std::string line_;
  int status_ = -1;
  bool chunked_ = false;
  std::int64_t length_ = -1;
  Chunk chunk_ = Chunk::Size;
  std::int64_t chunkLeft_ = 0;
};

}  // namespace CorvaneFramework
