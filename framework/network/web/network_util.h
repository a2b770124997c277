#pragma once

#include <optional>
#include <string>

#include "framework/network/web/http_rules.h"

namespace CorvaneFramework {

// The same mechanics as the HTTP tasks as blocking calls on the caller's thread. Failures become log
// entries and an empty result.
class NetworkUtil {
 public:
  // GET: the fields go into the query; POST: they become the (unencoded) form body. The body text of a 200,
  // nothing otherwise.
  static std::optional<std::string> SendRequest(const std::string& url, const std::string& method,
                                                const ParamList* paramsMap, int timeout);
  // The direct TLS exchange with `proxyIp` as the server address (port 443); the body text of a 200.
  static std::optional<std::string> SendSSLProxyRequest(const std::string& url, const std::string& proxyIp,
                                                        const std::string& method, const ParamList* paramsMap,
                                                        int timeout);
  // Creates `savePath` (failing when it exists) and fills it with the body; a partial file this call made
  // is removed on failure.
  static bool DownLoadFile(const std::string& url, const std::string& savePath, int timeout);
  // The multipart upload without timeout or proxy; the answer's text.
  static std::optional<std::string> UploadFile(const std::string& url, const std::string& fileName,
                                               const std::string& filePath, const ParamList* paramsMap);
};

}  // namespace CorvaneFramework
