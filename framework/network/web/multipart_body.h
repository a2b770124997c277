#pragma once

#include <cstdint>
#include <string>

#include "framework/network/web/http_rules.h"

namespace CorvaneFramework {

// The multipart/form-data body of an upload, apart from the file bytes that go between head and tail.
struct MultipartBody {
  std::string boundary;  // "----" + the local time in 100 ns ticks since year 1, lowercase hex
  std::string head;
  std::string tail;

  std::string ContentType() const { return "multipart/form-data; boundary=" + boundary; }
  std::int64_t Length(std::int64_t fileLength) const {
    return static_cast<std::int64_t>(head.size()) + fileLength + static_cast<std::int64_t>(tail.size());
  }
};

// A boundary from the current local time.
std::string MakeBoundary();

// Head: "--B" CRLF, each field as its disposition line, an empty line, the value and "--B" CRLF again, then
// the file part's header (name "fileName", the file name, application/octet-stream) and an empty line.
// Tail: CRLF "--B--" CRLF. A '"', CR or LF inside a field name or the file name is written as %22, %0D or
// %0A, so no name can end its quotes or add a header line.
MultipartBody BuildMultipartBody(const ParamList& fields, const std::string& fileName,
                                 const std::string& boundary);

}  // namespace CorvaneFramework
