// corvane-http-server --root DIR --port-file FILE [--tls CERT KEY] [--port N]
// Serves DIR on 127.0.0.1 until SIGINT or SIGTERM; the port it listens on is written to FILE once it is
// ready (written whole, then renamed into place, so a reader never sees half of it).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/http_server/file_server.h"

namespace {

int Usage(const std::string& why) {
  std::cerr << "corvane-http-server: " << why
            << " (usage: corvane-http-server --root DIR --port-file FILE [--tls CERT KEY] [--port N])\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  corvane::http_server::FileServerOptions options;
  std::string portFile;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](int count) { return i + count < argc; };
    if (arg == "--root" && value(1)) {
      options.root = argv[++i];
    } else if (arg == "--port-file" && value(1)) {
      portFile = argv[++i];
    } else if (arg == "--tls" && value(2)) {
      options.certFile = argv[++i];
      options.keyFile = argv[++i];
    } else if (arg == "--port" && value(1)) {
      port = std::atoi(argv[++i]);
    } else {
      return Usage("bad argument '" + arg + "'");
    }
  }
  if (options.root.empty()) return Usage("missing --root");
  if (portFile.empty()) return Usage("missing --port-file");
  if (!std::filesystem::is_directory(options.root))
    return Usage("no such directory '" + options.root.string() + "'");

  // Block the stop signals before the server's threads start, so only sigwait below receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);

  corvane::http_server::FileServer server(options);
  if (server.Start(port) < 0) {
    std::cerr << "corvane-http-server: cannot listen (bad certificate or port in use)\n";
    return 1;
  }
  const std::string temporary = portFile + ".tmp";
  std::ofstream(temporary) << server.Port() << "\n";
  std::filesystem::rename(temporary, portFile);
  std::cerr << "corvane-http-server: serving " << options.root.string() << " at " << server.Base() << "\n";
  int received = 0;
  sigwait(&stop, &received);
  server.Stop();
  return 0;
}
