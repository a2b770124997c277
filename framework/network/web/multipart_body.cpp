/*
 * Produces the bytes that surround a file in a multipart upload: a head with the fields and the
 * file part's headers, and a tail that closes the body. The file's content belongs between the two
 * and is not held here.
 */
#include "framework/network/web/multipart_body.h"

#include <fmt/format.h>

#include <chrono>
#include <ctime>

namespace CorvaneFramework {

namespace {

// Escapes quotes and line breaks, which would otherwise end the quoted name or its header line
// early: a"b becomes "a%22b".
std::string Quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    switch (c) {
      case '"':
        out += "%22";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string MakeBoundary() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // 100 ns ticks from 0001-01-01 to 1970-01-01, then the local offset on top of Unix time.
  constexpr std::int64_t kEpochTicks = 621355968000000000;
  const std::int64_t unixTicks = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
  // tm_gmtoff is in seconds and a second has 10,000,000 ticks, so an offset of one hour adds
  // 36,000,000,000.
  const std::int64_t ticks = kEpochTicks + unixTicks + static_cast<std::int64_t>(local.tm_gmtoff) * 10000000;
  return fmt::format("----{:x}", ticks);
}

MultipartBody BuildMultipartBody(const ParamList& fields, const std::string& fileName,
                                 const std::string& boundary) {
  MultipartBody body;
  body.boundary = boundary;
  const std::string delimiter = "--" + boundary + "\r\n";
  body.head = delimiter;
  for (const auto& [key, value] : fields) {
    // Each field ends with the delimiter that opens the next part, so the last one already opens
    // the file part.
    body.head +=
        "Content-Disposition: form-data; name=" + Quoted(key) + "\r\n\r\n" + value + "\r\n" + delimiter;
  }
  body.head += "Content-Disposition: form-data; name=\"fileName\"; filename=" + Quoted(fileName) +
               "\r\nContent-Type: application/octet-stream\r\n\r\n";
  // The leading line break belongs to the boundary, not to the file. Boundary "X" closes with
  // "--X--".
  body.tail = "\r\n--" + boundary + "--\r\n";
  return body;
}

}  // namespace CorvaneFramework
