// corvane-pack: builds what a packaged game ships.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pack/bundles/bundle_packer.h"
#include "tools/pack/scripts/script_packer.h"
#include "tools/pack/scripts/support_scripts.h"
#include "tools/pack/update/update_packer.h"

namespace {

constexpr const char* kUsage =
    "usage: corvane-pack scripts SRC OUT [--source] [--plain] [--strip]\n"
    "  every *.lua below SRC becomes one file in OUT named by the hashed name of its relative path,\n"
    "  holding encrypted LuaJIT bytecode with line information, and a digest list of the stored files\n"
    "  --source  store the source text instead of bytecode\n"
    "  --plain   do not encrypt\n"
    "  --strip   bytecode without debug information\n"
    "usage: corvane-pack bundles SRC OUT\n"
    "  the bundles listed in SRC/bundles.json, from the files under SRC/Res, and their manifest\n"
    "usage: corvane-pack update OLD NEW OUT [--zip] [--sign KEY]\n"
    "  the files of NEW that are new or changed against OLD ('-' for none) in OUT/files and OUT/diff.txt\n"
    "  --zip       also OUT/update.zip\n"
    "  --sign KEY  also OUT/diff.txt.sig, signed with the Ed25519 private key in the PEM file KEY\n";

// Returns 2, the exit code for a wrong command line, so that callers can end with it directly;
// exceptions caught in main give 1 instead.
int Usage(const std::string& problem) {
  std::cerr << "corvane-pack: " << problem << '\n' << kUsage;
  return 2;
}

// Options and paths may come in any order. Only arguments starting with two dashes count as
// options, so a word with a single dash is taken as a path.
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
  // Source text carries no debug information to drop, so the pair is refused rather than one of
  // the two being ignored.
  if (options.sourceText && options.strip) return Usage("--strip applies to bytecode, not to --source");
  options.source = std::string(positional[0]);
  options.output = std::string(positional[1]);
  return corvane::pack::PackScripts(options, corvane::pack::SupportScripts(), std::cout, std::cerr);
}

int RunUpdate(const std::vector<std::string_view>& args) {
  corvane::pack::UpdatePackOptions options;
  std::vector<std::string_view> positional;
  // Runs by index because --sign also consumes the argument after it, whatever that looks like: in
  // --sign k.pem old new out, k.pem never reaches the positional list.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--zip") {
      options.zip = true;
    } else if (args[i] == "--sign") {
      if (i + 1 >= args.size()) return Usage("--sign needs a key file");
      options.signKey = std::string(args[++i]);
    } else if (args[i].starts_with("--")) {
      return Usage("unknown option '" + std::string(args[i]) + "'");
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 3) return Usage("update needs OLD, NEW and OUT");
  // A lone dash passes the two-dash check above and arrives here as a path. oldFolder then keeps
  // its default, which stands for having nothing to compare against.
  if (positional[0] != "-") options.oldFolder = std::string(positional[0]);
  options.newFolder = std::string(positional[1]);
  options.output = std::string(positional[2]);
  return corvane::pack::PackUpdate(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given");
  // The view refers to the characters in argv, not to the vector element, so it stays valid after
  // the erase and in the catch below.
  const std::string_view command = args.front();
  args.erase(args.begin());
  try {
    if (command == "scripts") return RunScripts(args);
    if (command == "update") return RunUpdate(args);
    if (command == "bundles") {
      // This command has no options, so two arguments are taken as paths even if they start with
      // dashes.
      if (args.size() != 2) return Usage("bundles needs SRC and OUT");
      return corvane::pack::PackBundles(std::string(args[0]), std::string(args[1]), std::cout, std::cerr);
    }
    if (command == "--help" || command == "-h") {
      std::cout << kUsage;
      return 0;
    }
    return Usage("unknown command '" + std::string(command) + "'");
  } catch (const std::exception& e) {
    // PackBundles turns its own standard exceptions into a return code, so what arrives here comes
    // from the other commands or from preparing the arguments.
    std::cerr << "corvane-pack: " << command << " failed: " << e.what() << '\n';
    return 1;
  }
}
