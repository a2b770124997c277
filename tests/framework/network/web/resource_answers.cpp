/*
 * Serves one fixed 1,000-byte body over a raw connection, with the status line and headers written
 * by hand so that they can disagree with the bytes sent. The mode without a length is settled
 * first, then HEAD, and the remaining modes answer a GET by its Range header. Tests compare a
 * client's file with Resource(), so the body has to be the same on every call.
 */
#include "tests/framework/network/web/resource_answers.h"

namespace web_test {

std::string Resource() {
  std::string bytes;
  // 7 and 26 share no factor, so the letters repeat only after 26 bytes: a, h, o and so on. A body
  // misplaced by 100 bytes differs at every position, as 700 % 26 is 24.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>('a' + (i * 7) % 26);
  return bytes;
}

void ServeResource(RangeAnswer mode, const RawRequest& request, RawConnection& c,
                   const std::atomic<bool>& stopping) {
  const std::string resource = Resource();
  const bool head = request.Line().starts_with("HEAD");
  if (mode == RangeAnswer::NoLength) {
    if (head) return void(c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"));
    return void(c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + resource));
  }
  if (head) {
    return void(c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nAccept-Ranges: bytes\r\n\r\n"));
  }
  long from = 0;
  const std::string range = request.Header("Range");
  // Skips the six characters of "bytes="; stol stops at the dash, so "bytes=300-" gives 300.
  if (!range.empty()) from = std::stol(range.substr(6));
  auto partial = [&](long start, long total, const std::string& body) {
    c.Send("HTTP/1.1 206 Partial Content\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nContent-Range: bytes " + std::to_string(start) + "-" +
           std::to_string(start + static_cast<long>(body.size()) - 1) + "/" + std::to_string(total) +
           "\r\n\r\n" + body);
  };
  switch (mode) {
    case RangeAnswer::Correct:
      if (range.empty()) return void(c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + resource));
      return partial(from, 1000, resource.substr(static_cast<std::size_t>(from)));
    case RangeAnswer::Whole:
      return void(c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + resource));
    // Needs a range starting at 100 or later, since a negative offset would make substr throw.
    // From 300 it sends 800 bytes as 200-999/1000.
    case RangeAnswer::WrongStart:
      return partial(from - 100, 1000, resource.substr(static_cast<std::size_t>(from - 100)));
    case RangeAnswer::WrongTotal:
      return partial(from, 2000, resource.substr(static_cast<std::size_t>(from)));
    case RangeAnswer::NotSatisfiable:
      return void(c.Send("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n"));
    case RangeAnswer::CutShort:
      return void(c.Send(
          "HTTP/1.1 206 Partial Content\r\nContent-Length: 700\r\nContent-Range: bytes 300-999/1000\r\n\r\n" +
          resource.substr(300, 100)));
    case RangeAnswer::Stall:
      c.Send(
          "HTTP/1.1 206 Partial Content\r\nContent-Length: 700\r\nContent-Range: bytes 300-999/1000\r\n\r\n" +
          resource.substr(300, 100));
      return c.Hold(stopping);
    case RangeAnswer::NoLength:
      return;
  }
}

}  // namespace web_test
