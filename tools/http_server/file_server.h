#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace corvane::http_server {

struct FileServerOptions {
  std::filesystem::path root;
  // Both set: HTTPS with this certificate chain and key.
  std::string certFile;
  std::string keyFile;
  // Answers of the name-resolution route by host; any other host gets {"ips": ["127.0.0.1"]}.
  std::map<std::string, std::vector<std::string>> names;
};

// On 127.0.0.1:
//   GET/HEAD /<path>   the file below root (Content-Length, byte ranges); 404 when missing, 403 outside root
//   POST /upload       multipart/form-data: each file part saved as root/uploads/<its file name>; answers
//                      {"fields": {name: value}, "files": {file name: size}}
//   GET /dns?host=H    {"ips": [...]}
class FileServer {
 public:
  explicit FileServer(FileServerOptions options);
  ~FileServer();
  FileServer(const FileServer&) = delete;
  FileServer& operator=(const FileServer&) = delete;

  // Listens on the given port (0: any free one) and serves on a thread of its own; the port, or -1.
  int Start(int port = 0);
  void Stop();
  int Port() const { return port_; }
  bool Tls() const { return !options_.certFile.empty(); }
  // The base URL, "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
  std::string Base() const;

 private:
  void Routes();

  FileServerOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = -1;
};

}  // namespace corvane::http_server
