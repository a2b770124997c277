#pragma once

#include <atomic>
#include <string>

#include "framework/network/web/http_rules.h"
#include "framework/network/web/progress_task.h"

namespace CorvaneFramework {

// Sends one file, with form fields before it, as a multipart/form-data POST.
class HTTPUpload : public ProgressTask {
 public:
  HTTPUpload(std::string url, std::string fileName, std::string filePath, int timeout, Callback callback);

  // Raises "AddPostData failed for '<key>': the key is already present" for a repeated key.
  void AddPostData(const std::string& key, const std::string& value);
  void Start();
  // An upload cannot be stopped once it has started.
  void Close() override {}
  void Run() override;

  std::string ResponseText() const;
  void SetResponseText(const std::string& text);

 private:
  const std::string fileName_;
  const std::string filePath_;
  mutable std::mutex textLock_;  // guards paramsMap_ and responseText_
  ParamList paramsMap_;
  std::string responseText_;
};

}  // namespace CorvaneFramework
