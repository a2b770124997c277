/*
 * Packs a folder's Lua scripts in two stages: BuildScripts reads, compiles and, unless told not
 * to, encrypts everything in memory, and WriteScripts then puts the results on disk. PackScripts
 * joins them and goes on to writing only while the shared error list is still empty, so one bad
 * script leaves the output folder untouched. Problems are appended to that list rather than
 * thrown, which lets one run report many of them. The logical name ties the stages together: it
 * sorts the scripts, names the compiled chunk and is hashed into the stored file name.
 */
#include "tools/pack/scripts/script_packer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <system_error>

#include "framework/io/script_digests.h"
#include "tools/pack/scripts/chunk_compiler.h"
#include "tools/pack/scripts/script_codec.h"

namespace corvane::pack {
namespace fs = std::filesystem;
namespace {

std::string Describe(const fs::path& path, const std::string& reason) {
  return "pack scripts failed for '" + path.string() + "': " + reason;
}

// An empty file gives an empty string; nullopt is kept for a file that cannot be opened or fails
// while being read.
std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Logical name -> file, sorted, so output order and messages do not depend on directory order.
std::map<std::string, fs::path> FindScripts(const fs::path& root, std::vector<std::string>& errors) {
  std::map<std::string, fs::path> found;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    errors.push_back(Describe(root, "not a directory"));
    return found;
  }
  fs::recursive_directory_iterator it(root, ec), end;
  // A failed open or step sets ec and ends the loop, so the error is reported once below it and
  // the scripts found up to then are still returned.
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (path.extension() != ".lua") continue;
    std::error_code fileError;  // a dangling link is this file's problem, not the listing's
    const bool regular = it->is_regular_file(fileError);
    if (fileError) {
      errors.push_back(Describe(path, "cannot read the file: " + fileError.message()));
      continue;
    }
    // The key is the path below root with "/" on every platform: root "game/lua" and file
    // "game/lua/ui/login.lua" give "ui/login.lua". The stored name is a hash of this text, so
    // another separator would give another file name.
    if (regular) found.emplace(path.lexically_relative(root).generic_string(), path);
  }
  if (ec) errors.push_back(Describe(root, "cannot list: " + ec.message()));
  return found;
}

namespace digests = CorvaneFramework::script_digests;

// The folder's list after this pack: its scripts' digests, and those of scripts packed into it before
// that this pack does not replace (a folder may be filled by more than one pack).
std::string MergedDigestList(const fs::path& output, const std::vector<PackedScript>& scripts) {
  digests::DigestList list;
  std::ifstream in(output / digests::ListFileName(), std::ios::binary);
  if (in) {
    list = digests::Parse(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    std::error_code ec;
    for (auto it = list.begin(); it != list.end();) {
      // Entries whose file has since been deleted are dropped; erase returns the next iterator, so
      // the loop must not advance again.
      it = fs::exists(output / it->first, ec) ? std::next(it) : list.erase(it);
    }
  }
  for (const PackedScript& script : scripts) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(script.bytes.data());
    // The digest covers the stored bytes, after any encryption, and replaces an older entry of the
    // same name. This comes after the pruning above because a new script's file is not in the
    // folder yet and its entry would be dropped.
    list[script.fileName] = digests::Sha256Hex(std::span<const std::uint8_t>(data, script.bytes.size()));
  }
  return digests::Format(list);
}

// Source text wins over strip: with both set the result is kSource, as there is no debug
// information to remove.
ChunkForm FormOf(const ScriptPackOptions& options) {
  if (options.sourceText) return ChunkForm::kSource;
  return options.strip ? ChunkForm::kStrippedBytecode : ChunkForm::kBytecode;
}

}  // namespace

std::vector<PackedScript> BuildScripts(const ScriptPackOptions& options,
                                       const std::vector<ExtraScript>& extras,
                                       std::vector<std::string>& errors) {
  std::map<std::string, std::string> sources;  // logical name -> source text
  for (const auto& [logicalName, path] : FindScripts(options.source, errors)) {
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text) {
      errors.push_back(Describe(path, "cannot read the file"));
      continue;
    }
    // Editors may start a UTF-8 file with a byte-order mark, which the Lua parser does not accept.
    if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    sources.emplace(logicalName, std::move(*text));
  }
  for (const ExtraScript& extra : extras) {
    // The map refuses a second entry for a name, so a folder script called like an extra is
    // reported and fails the pack instead of silently replacing it or being replaced.
    if (!sources.emplace(extra.logicalName, extra.source).second) {
      errors.push_back(
          Describe(options.source / extra.logicalName, "the name is taken by the bridge's support script"));
    }
  }

  const std::string key = options.plain ? std::string() : ScriptKey();
  ChunkCompiler compiler;
  std::vector<PackedScript> packed;
  packed.reserve(sources.size());
  // The map's order makes the result sorted by logical name. A script that does not compile is
  // skipped, so the errors of later ones are found in the same run.
  for (const auto& [logicalName, text] : sources) {
    CompiledChunk chunk = compiler.Compile(text, logicalName, FormOf(options));
    if (!chunk.ok) {
      errors.push_back(Describe(options.source / logicalName, chunk.error));
      continue;
    }
    packed.push_back({logicalName, ScriptFileName(logicalName),
                      options.plain ? std::move(chunk.bytes) : EncryptScript(chunk.bytes, key)});
  }
  return packed;
}

bool WriteScripts(const fs::path& output, const std::vector<PackedScript>& scripts,
                  std::vector<std::string>& errors) {
  std::error_code ec;
  fs::create_directories(output, ec);
  if (ec) {
    errors.push_back(Describe(output, "cannot create the folder: " + ec.message()));
    return false;
  }
  // The digest list goes in last, after every script it names is in place.
  std::vector<PackedScript> files = scripts;
  // The list is merged from the one now in the folder, before any rename, and is staged like a
  // script. Its logical name only serves error messages.
  files.push_back({"(digest list)", digests::ListFileName(), MergedDigestList(output, scripts)});
  std::vector<fs::path> staged;
  // Temporaries already renamed no longer exist under these paths, so removing them again does
  // nothing.
  auto discardStaged = [&staged] {
    std::error_code ignored;
    for (const fs::path& path : staged) fs::remove(path, ignored);
  };
  for (const PackedScript& script : files) {
    fs::path temp = output / (script.fileName + ".packing");
    // Recorded before the file is opened, so a half-written temporary is removed too.
    staged.push_back(temp);
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(script.bytes.data(), static_cast<std::streamsize>(script.bytes.size()));
    // Closing flushes the last buffered bytes, so a full disk may show only here; the stream is
    // tested after it for that reason.
    out.close();
    if (!out) {
      errors.push_back(Describe(temp, "cannot write the file (for " + script.logicalName + ")"));
      discardStaged();
      return false;
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    fs::rename(staged[i], output / files[i].fileName, ec);
    if (ec) {
      errors.push_back(Describe(output / files[i].fileName, "cannot rename into place: " + ec.message()));
      discardStaged();
      return false;
    }
  }
  return true;
}

int PackScripts(const ScriptPackOptions& options, const std::vector<ExtraScript>& extras, std::ostream& out,
                std::ostream& err) {
  std::vector<std::string> errors;
  std::vector<PackedScript> scripts = BuildScripts(options, extras, errors);
  if (!errors.empty()) {
    for (const std::string& line : errors) err << line << '\n';
    err << "corvane-pack: nothing was written to '" << options.output.string() << "'\n";
    return 1;
  }
  // Only a Main.lua directly in the source folder counts, since "ui/Main.lua" is another logical
  // name. Its absence is a warning and the exit code stays 0.
  const bool hasMain = std::any_of(scripts.begin(), scripts.end(),
                                   [](const PackedScript& script) { return script.logicalName == "Main.lua"; });
  if (!hasMain) {
    err << "corvane-pack: warning: no Main.lua in '" << options.source.string()
        << "': the player runs Main.lua first, so this pack has no entry script\n";
  }
  if (!WriteScripts(options.output, scripts, errors)) {
    for (const std::string& line : errors) err << line << '\n';
    return 1;
  }
  out << "corvane-pack: " << scripts.size() << " scripts packed into '" << options.output.string() << "'\n";
  return 0;
}

}  // namespace corvane::pack
