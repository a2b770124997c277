#include "tools/http_server/file_server.h"

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

namespace corvane::http_server {

namespace fs = std::filesystem;

namespace {

// Compares whole path components, so /srv/database is not inside /srv/data. It does not resolve
// "..", so both paths must be canonical already.
bool Inside(const fs::path& root, const fs::path& path) {
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (p == path.end() || *r != *p) return false;
  }
  return true;
}

// Streams the file in pieces; the server cuts the ranges a request asks for.
void ServeFile(const fs::path& file, std::uintmax_t size, httplib::Response& res) {
  // Shared with the provider, which the server calls after this function has returned.
  auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
  res.set_content_provider(static_cast<std::size_t>(size), "application/octet-stream",
                           [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             // Sends at most 256 KiB per call; the server calls again with a
                             // higher offset. A file of 600 KiB takes pieces of 256, 256 and 88.
                             std::vector<char> buffer(std::min<std::size_t>(length, 256 * 1024));
                             // A failed earlier read would otherwise make the seek fail.
                             stream->clear();
                             stream->seekg(static_cast<std::streamoff>(offset));
                             stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                             const std::streamsize got = stream->gcount();
                             if (got <= 0) return false;
                             return sink.write(buffer.data(), static_cast<std::size_t>(got));
                           });
}

// Keeps only the last path component: "a/b.txt" becomes "b.txt", while "docs/" has none and
// becomes "upload.bin".
std::string SafeName(const std::string& name) {
  std::string base = fs::path(name).filename().string();
  if (base.empty() || base == "." || base == "..") base = "upload.bin";
  return base;
}

}  // namespace

FileServer::FileServer(FileServerOptions options) : options_(std::move(options)) {
  if (Tls()) {
    server_ = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  Routes();
}

FileServer::~FileServer() {
  Stop();
}

std::string FileServer::Base() const {
  return std::string(Tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void FileServer::Routes() {
  server_->Get("/dns", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string host = req.get_param_value("host");
    auto it = options_.names.find(host);
    // A host missing from the table resolves to the loopback address.
    nlohmann::json ips =
        it == options_.names.end() ? nlohmann::json::array({"127.0.0.1"}) : nlohmann::json(it->second);
    res.set_content(nlohmann::json{{"ips", ips}}.dump(), "application/json");
  });
  server_->Post("/upload", [this](const httplib::Request& req, httplib::Response& res) {
    nlohmann::json fields = nlohmann::json::object(), files = nlohmann::json::object();
    std::error_code ec;
    fs::create_directories(options_.root / "uploads", ec);
    for (const auto& [name, part] : req.files) {
      if (part.filename.empty()) {
        fields[name] = part.content;
        continue;
      }
      const std::string saved = SafeName(part.filename);
      // A second upload of the same name replaces the first.
      std::ofstream(options_.root / "uploads" / saved, std::ios::binary) << part.content;
      files[saved] = part.content.size();
    }
    res.set_content(nlohmann::json{{"fields", fields}, {"files", files}}.dump(), "application/json");
  });
  // A request target may also come in absolute form ("GET https://host/path HTTP/1.1").
  server_->Get(R"((?:https?://[^/]*)?/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(options_.root, ec);
    // relative_path drops a leading slash, because joining an absolute path would discard the
    // root. The weak form accepts a missing file, which then gets 404 below.
    const fs::path file = fs::weakly_canonical(root / fs::path(req.matches[1].str()).relative_path(), ec);
    if (ec || !Inside(root, file)) {
      res.status = 403;
      return;
    }
    if (!fs::is_regular_file(file, ec)) {
      res.status = 404;
      return;
    }
    ServeFile(file, fs::file_size(file, ec), res);
  });
}

int FileServer::Start(int port) {
  if (!server_->is_valid()) return -1;
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ < 0) return -1;
  // The port is bound before the thread starts, so a failure is returned to the caller and early
  // connects find a listener.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return port_;
}

void FileServer::Stop() {
  // Stopping makes the listen call return, without which the join would not end.
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace corvane::http_server
