// corvane-pack: builds what a packaged game ships.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pack/scripts/script_packer.h"
#include "tools/pack/scripts/support_scripts.h"

namespace {

constexpr const char* kUsage =
    "usage: corvane-pack scripts SRC OUT [--source] [--plain] [--strip]\n"
    "  every *.lua below SRC becomes one file in OUT named by the hashed name of its relative path,\n"
    "  holding encrypted LuaJIT bytecode with line information, and a digest list of the stored files\n"
    "  --source  store the source text instead of bytecode\n"
    "  --plain   do not encrypt\n"
    "  --strip   bytecode without debug information\n";

int Usage(const std::string& problem) {
  std::cerr << "corvane-pack: " << problem << '\n' << kUsage;
  return 2;
}

int RunScripts(const std::vector<std::string_view>& args) {
  corvane::pack::ScriptPackOptions options;
  std::vector<std::string_view> positional;
  for (std::string_view arg : args) {
    if (arg == "--source") {
      options.sourceText = true;
    } else if (arg == "--plain") {
      options.plain = true;
    } else if (arg == "--strip") {
      options.strip = true;
    } else if (arg.starts_with("--")) {
      return Usage("unknown option '" + std::string(arg) + "'");
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return Usage("scripts needs SRC and OUT");
  if (options.sourceText && options.strip) return Usage("--strip applies to bytecode, not to --source");
  options.source = std::string(positional[0]);
  options.output = std::string(positional[1]);
  return corvane::pack::PackScripts(options, corvane::pack::SupportScripts(), std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given");
  const std::string_view command = args.front();
  args.erase(args.begin());
  try {
    if (command == "scripts") return RunScripts(args);
    if (command == "--help" || command == "-h") {
      std::cout << kUsage;
      return 0;
    }
    return Usage("unknown command '" + std::string(command) + "'");
  } catch (const std::exception& e) {
    std::cerr << "corvane-pack: " << command << " failed: " << e.what() << '\n';
    return 1;
  }
}
