/*
 * Compares two folders by relative path and MD5 and writes out what is new or changed, with a text
 * list of it and, on request, a signature and a zip. PackUpdate first scans and checks the new
 * folder, then fills the output, and zips last because the archive is made from the files just
 * written. The helpers throw on failure, and the one catch in PackUpdate turns that into a message
 * and exit code 1.
 */
#include "tools/pack/update/update_packer.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

#include "framework/io/file_digest.h"
#include "framework/update/diff_file.h"
#include "framework/update/update_signature.h"

namespace corvane::pack {

namespace fs = std::filesystem;
using CorvaneFramework::Md5HexOfFile;

namespace {

// Relative path -> full path of every file below `root`, sorted by relative path.
std::map<std::string, fs::path> FilesBelow(const fs::path& root) {
  std::map<std::string, fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.emplace(fs::relative(entry.path(), root).generic_string(), entry.path());
  }
  return files;
}

// A list line is the digest, a space and the path, so a space or line break inside the path would
// blur where a field or line ends.
void CheckPath(const std::string& rel) {
  if (rel.find_first_of(" \r\n") != std::string::npos)
    throw std::runtime_error("path '" + rel + "' holds a space, CR or LF");
  if (!CorvaneFramework::IsSafeRelativePath(rel)) throw std::runtime_error("path '" + rel + "' leaves the folder");
}

void WriteText(const fs::path& file, const std::string& text) {
  // Binary mode keeps "\n" as one byte on every platform, so the list on disk has exactly the
  // bytes that are signed.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write '" + file.string() + "'");
}

void Zip(const fs::path& zipFile, const std::vector<std::pair<std::string, fs::path>>& members) {
  // ZIP_EXCL makes zip_open fail on an existing file, so the zip of an earlier run has to go
  // first.
  fs::remove(zipFile);
  int error = 0;
  zip_t* archive = zip_open(zipFile.string().c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!archive) throw std::runtime_error("cannot create '" + zipFile.string() + "'");
  auto fail = [&](const std::string& why) {
    zip_discard(archive);
    throw std::runtime_error(why);
  };
  for (const auto& [name, path] : members) {
    // This only names the file; its content is read when the archive is closed, so the file must
    // stay in place until then.
    zip_source_t* source = zip_source_file(archive, path.string().c_str(), 0, -1);
    if (!source) fail("cannot read '" + path.string() + "'");
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // The archive takes over the source only when the add succeeds; after a failure it still has
      // to be freed here.
      zip_source_free(source);
      fail("cannot add '" + name + "' to the zip");
    }
    // A fixed time: the same update always zips to the same bytes.
    zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), 0, (1 << 5) | 1, 0);
  }
  // A failed zip_close leaves the archive open, so fail can still discard it.
  if (zip_close(archive) != 0) fail("cannot write '" + zipFile.string() + "'");
}

}  // namespace

int PackUpdate(const UpdatePackOptions& options, std::ostream& out, std::ostream& err) {
  try {
    if (!fs::is_directory(options.newFolder)) throw std::runtime_error("'" + options.newFolder.string() + "' is not a folder");
    if (options.oldFolder && !fs::is_directory(*options.oldFolder))
      throw std::runtime_error("'" + options.oldFolder->string() + "' is not a folder");
    const auto fresh = FilesBelow(options.newFolder);
    const auto old = options.oldFolder ? FilesBelow(*options.oldFolder) : std::map<std::string, fs::path>{};
    std::vector<std::pair<std::string, std::string>> changed;  // rel, digest
    for (const auto& [rel, path] : fresh) {
      // Unchanged files are checked as well, and a bad path throws before anything in the output
      // folder is touched.
      CheckPath(rel);
      const std::string digest = Md5HexOfFile(path.string());
      auto before = old.find(rel);
      // A file is hashed in the old folder only when the path exists there; without an old folder
      // the map is empty and every file counts as changed.
      if (before == old.end() || Md5HexOfFile(before->second.string()) != digest) changed.emplace_back(rel, digest);
    }
    fs::create_directories(options.output);
    // Files left from an earlier update would otherwise sit beside the new ones without being
    // listed.
    fs::remove_all(options.output / "files");
    std::string diff = "# " + std::to_string(changed.size()) + " files\n";
    std::vector<std::pair<std::string, fs::path>> members;
    for (const auto& [rel, digest] : changed) {
      const fs::path target = options.output / "files" / rel;
      fs::create_directories(target.parent_path());
      fs::copy_file(fresh.at(rel), target, fs::copy_options::overwrite_existing);
      diff += digest + " " + rel + "\n";
      members.emplace_back(rel, target);
    }
    const fs::path diffFile = options.output / "diff.txt";
    WriteText(diffFile, diff);
    members.emplace_back("diff.txt", diffFile);
    if (options.signKey) {
      // The signature is made over the same string that was written to diff.txt, header line
      // included, so any later edit of that file invalidates it.
      const std::string signature = CorvaneFramework::UpdateSignature::Sign(
          std::vector<unsigned char>(diff.begin(), diff.end()), options.signKey->string());
      WriteText(options.output / "diff.txt.sig", signature + "\n");
      members.emplace_back("diff.txt.sig", options.output / "diff.txt.sig");
      out << "signed with public key " << CorvaneFramework::UpdateSignature::PublicKeyOf(options.signKey->string()) << '\n';
    } else {
      // A signature from an earlier signed run would not match the new list.
      fs::remove(options.output / "diff.txt.sig");
    }
    for (const auto& [rel, path] : old) {
      if (!fresh.count(rel)) out << "only in the old folder: " << rel << '\n';
    }
    if (options.zip) Zip(options.output / "update.zip", members);
    out << changed.size() << " files in the update\n";
    return 0;
  } catch (const std::exception& e) {
    err << "corvane-pack: update failed: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace corvane::pack
