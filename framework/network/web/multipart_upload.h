#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "framework/network/web/curl_transfer.h"
#include "framework/network/web/http_rules.h"

namespace CorvaneFramework {

// What sending one file as a multipart POST came to.
struct UploadOutcome {
  TransferResult transfer;
  std::string responseText;
  // A failure of our own side (the file could not be read, or shrank while it was sent); empty otherwise.
  std::string failure;
};

struct UploadSpec {
  std::string url;
  ParamList fields;
  std::string fileName;
  std::string filePath;
  int timeoutMs = 0;
  Proxy proxy;
  const std::atomic<bool>* cancel = nullptr;
  // Called with the file's length before sending, then with the file bytes sent after each chunk.
  std::function<void(std::int64_t fileLength)> started;
  std::function<void(std::int64_t sent, std::int64_t fileLength)> progress;
};

// Streams head, exactly the file's length as it was when the upload began, and tail; a file that ends
// early fails the upload instead of sending a body shorter than announced. Blocking.
UploadOutcome SendMultipartFile(const UploadSpec& spec);

}  // namespace CorvaneFramework
