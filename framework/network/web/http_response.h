#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneFramework {

// The outcome of one HTTPRequest as its completion handler receives it.
class HTTPResponse {
 public:
  HTTPResponse() = default;
  HTTPResponse(int statusCode, std::optional<std::string> error)
      : statusCode_(statusCode), error_(std::move(error)) {}
  HTTPResponse(int statusCode, std::vector<std::uint8_t> body)
      : statusCode_(statusCode), responseBytes_(std::move(body)) {}

  int StatusCode() const { return statusCode_; }
  void SetStatusCode(int code) { statusCode_ = code; }
  // An error text or, for a HEAD and for the direct TLS mode, the payload; none for a normal body.
  const std::optional<std::string>& Error() const { return error_; }
  void SetError(std::optional<std::string> error) { error_ = std::move(error); }
  const std::optional<std::vector<std::uint8_t>>& ResponseBytes() const { return responseBytes_; }

  // The body as text, or none without body bytes.
  std::optional<std::string> GetResponseText() const;
  // Writes the body to `fileName` inside "<application data path>/StreamingAssets" (made when missing),
  // creating or truncating it; does nothing without body bytes. A name that is absolute or climbs out with
  // ".." is refused, and a failed write raises an error, both as "SaveResponseToFile failed for '<name>':
  // <reason>".
  void SaveResponseToFile(const std::string& fileName) const;

 private:
  int statusCode_ = 0;
  std::optional<std::vector<std::uint8_t>> responseBytes_;
  std::optional<std::string> error_;
};

}  // namespace CorvaneFramework
