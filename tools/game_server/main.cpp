// corvane-game-server --port-file FILE [--rules FILE]
// The rules file may also turn on the demo's duel ("game": {"name": "duel", "seed": N}; see duel.h).
// Serves until SIGTERM or SIGINT. FILE receives the port (127.0.0.1 and, when it can, ::1 on the same port)
// once the server listens, written whole in one step, so a reader never sees half of it.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/game_server/game_server.h"

namespace {

constexpr const char* kUsage = "usage: corvane-game-server --port-file FILE [--rules FILE]\n";

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path portFile, rules;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--port-file" || a == "--rules") && i + 1 < argc) {
      (a == "--port-file" ? portFile : rules) = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "corvane-game-server: unknown argument '%s'\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (portFile.empty()) {
    std::fprintf(stderr, "corvane-game-server: --port-file is required\n%s", kUsage);
    return 2;
  }

  // Blocked before any thread starts, so that only sigwait below receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  try {
    // Read once, before listening: the format decides how the server cuts its requests.
    corvane::game_server::Rules loaded;
    if (!rules.empty()) loaded = corvane::game_server::ReadRules(rules);
    corvane::game_server::Options options;
    options.format = loaded.format;
    corvane::game_server::Server server(options);
    server.UseRules(loaded);
    const std::filesystem::path temp = portFile.string() + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << server.Port() << "\n";
      if (!out) throw std::runtime_error("cannot write port file '" + portFile.string() + "'");
    }
    std::filesystem::rename(temp, portFile);
    std::fprintf(stderr, "corvane-game-server: listening on port %u\n", static_cast<unsigned>(server.Port()));
    int signal = 0;
    sigwait(&stop, &signal);
    std::fprintf(stderr, "corvane-game-server: served %zu requests\n", server.Requests().size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane-game-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
