/*
 * Exposes the file utilities, the codecs and the zip classes to scripts by registering names and
 * callables with the binder. RegisterIoBindings opens one static class builder for FileUtils and
 * passes it by reference through three steps, so their functions land in the same script class.
 * The codec and zip steps take the binder itself because they declare classes of their own.
 * Functions are bound by pointer where the C++ signature can be used directly, and through lambdas
 * where arguments need a default or a conversion.
 */
#include "framework/io/io_bindings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bridge/binder.h"
#include "bridge/lua_function.h"
#include "engine/render/sprite.h"
#include "framework/io/codec_util.h"
#include "framework/io/file_utils.h"
#include "framework/io/zip_file.h"
#include "framework/io/zip_util.h"

namespace CorvaneFramework {
namespace {

using Text = std::optional<std::string>;
using Bytes = std::optional<std::vector<std::uint8_t>>;
using Lines = std::optional<std::vector<std::string>>;

// Omitted trailing flags read as false, as the defaults of these operations are.
void RegisterSearch(bridge::StaticClassBuilder& files) {
  // A function pointer does not carry C++ default arguments, so functions with trailing flags go
  // through lambdas that name every parameter and forward it explicitly.
  files
      .Function("GetFilePath",
                [](const std::string& name, bool noMd5, bool keepExt) -> Text {
                  return FileUtils::GetFilePath(name, noMd5, keepExt);
                })
      .Function("GetFileName",
                [](const std::string& name, bool keepExt) { return FileUtils::GetFileName(name, keepExt); })
      .Function(
          "GetLuaFilePath",
          [](const std::string& name, bool noMd5) -> Text { return FileUtils::GetLuaFilePath(name, noMd5); })
      .Function("AddSearchPath",
                [](const std::string& path, bool front) { FileUtils::AddSearchPath(path, front); })
      .Function("RemoveSearchPath", &FileUtils::RemoveSearchPath)
      .Function("AddLuaSearchPath",
                [](const std::string& path, bool front) { FileUtils::AddLuaSearchPath(path, front); })
      .Function("RemoveLuaSearchPath", &FileUtils::RemoveLuaSearchPath)
      .Function("ClearPathCache", &FileUtils::ClearPathCache)
      .Function("GetDataPath", &FileUtils::GetDataPath)
      .Function("GetWritePath", &FileUtils::GetWritePath)
      .Function("Md5Path",
                [](const std::string& source, std::optional<std::string> ext) {
                  // Only an absent extension becomes ".ast"; an empty string counts as given and
                  // is passed on unchanged.
                  return FileUtils::Md5Path(source, ext.value_or(".ast"));
                })
      .Function("AddFileNameAlias", &FileUtils::AddFileNameAlias)
      .Function("GetFileNameAlias", &FileUtils::GetFileNameAlias)
      .Function("ClearFileNameAliasCache", &FileUtils::ClearFileNameAliasCache);
}

// The searching reads hand back an empty optional when the name resolves to no file.
// getFileContent differs: it takes its argument as a finished path, without a search, and throws
// when there is no content to return.
void RegisterReading(bridge::StaticClassBuilder& files) {
  files
      .Function(
          "ReadAllText",
          [](const std::string& name, bool noMd5) -> Text { return FileUtils::ReadAllText(name, noMd5); })
      .Function(
          "ReadAllBytes",
          [](const std::string& name, bool noMd5) -> Bytes { return FileUtils::ReadAllBytes(name, noMd5); })
      .Function("HeadRead",
                [](const std::string& name, int lines, bool noMd5) -> Lines {
                  // Lines come in file order, and empty ones are neither returned nor counted
                  // towards the limit. A limit of zero or less gives an empty list, not an absent
                  // one, provided the file is found.
                  return FileUtils::HeadRead(name, lines, noMd5);
                })
      .Function("TailRead",
                [](const std::string& name, int lines, bool noMd5) -> Lines {
                  // Lines come newest first: for a file holding "a\nb\nc", a limit of 2 gives "c",
                  // then "b". Callers that want file order must reverse the list.
                  return FileUtils::TailRead(name, lines, noMd5);
                })
      .Function("ReadLuaFileText", &FileUtils::ReadLuaFileText)
      .Function("ReadLuaFileBytes", &FileUtils::ReadLuaFileBytes)
      .Function("getFileContent", &FileUtils::getFileContent)
      .Function("GetExternalPic", &FileUtils::GetExternalPic);
}

void RegisterFileSystem(bridge::StaticClassBuilder& files) {
  // RemoveDirectory is wrapped so that its flag may be left out; a recursive removal has to be
  // asked for explicitly.
  files.Function("IsFileExists", &FileUtils::IsFileExists)
      .Function("IsDirectoryExists", &FileUtils::IsDirectoryExists)
      .Function("CreateDirectory", &FileUtils::CreateDirectory)
      .Function("GetDirFiles", &FileUtils::GetDirFiles)
      .Function("CopyDirectory", &FileUtils::CopyDirectory)
      .Function("RemoveFile", &FileUtils::RemoveFile)
      .Function("RemoveDirectory", [](const std::string& path,
                                      bool recursive) { return FileUtils::RemoveDirectory(path, recursive); })
      .Function("RemoveDirectoryManual", &FileUtils::RemoveDirectoryManual)
      .Function("RenameFile", &FileUtils::RenameFile)
      .Function("IsCorrectCasedPath", &FileUtils::IsCorrectCasedPath);
}

// Registered as an ordinary class with a constructor, so scripts can create a CodecUtil, although
// the wrapped calls go to static members and use no instance.
void RegisterCodecs(bridge::Binder& binder) {
  // Scripts hold texts: the cipher forms are the Base64 ones (a Lua string cannot tell bytes from text).
  binder.Class<CodecUtil>("CorvaneFramework.CodecUtil")
      .Constructor<>()
      .Function("AESEncrypt",
                [](const std::string& data, const std::string& key, std::optional<bool> keyShift) {
                  // This flag defaults to true, unlike the file flags. It is taken as an optional
                  // because a plain bool would turn an omitted argument into false and change the
                  // cipher result.
                  return CodecUtil::AESEncrypt(data, key, keyShift.value_or(true));
                })
      .Function("AESDecrypt",
                [](const std::string& data, const std::string& key, std::optional<bool> keyShift) {
                  // The default must stay equal to the one in AESEncrypt, or text encrypted
                  // without the flag would be decrypted with a different key setting. The view
                  // borrows the script's text, which outlives the call.
                  return CodecUtil::AESDecrypt(std::string_view(data), key, keyShift.value_or(true));
                })
      .Function("md5", [](const std::string& source) { return CodecUtil::md5(source); })
      .Function("md5file", &CodecUtil::md5file)
      .Function("sha1", [](const std::string& source) { return CodecUtil::sha1(source); })
      .Function("sha1file", &CodecUtil::sha1file)
      .Function("getBaseKey", &CodecUtil::getBaseKey);
}

// Adapts a Lua function to the callback type the zip code takes. A function that is not alive
// becomes a null callback, so the zip side sees plain absence instead of a wrapper around nothing.
ZipFile::Callback ZipCallback(bridge::LuaFunction callback) {
  if (!callback.IsAlive()) return nullptr;
  // Moving the function into the closure ties the Lua reference to the closure's lifetime, so it
  // is still held when the callback runs later.
  return [callback = std::move(callback)] { callback.Call(); };
}

void RegisterZip(bridge::Binder& binder) {
  binder.Class<ZipFile, AsyncTask>("CorvaneFramework.ZipFile")
      .Factory([](const std::string& filePath, const std::string& outputPath, bridge::LuaFunction callback) {
        // The object is created under shared ownership, so it stays alive while either the script
        // or C++ code still holds it.
        return std::make_shared<ZipFile>(filePath, outputPath, ZipCallback(std::move(callback)));
      })
      .Method("UnCompress", &ZipFile::UnCompress)
      .Method("Close", &ZipFile::Close)
      .Method("Run", &ZipFile::Run)
      .Property("Progress", &ZipFile::Progress)
      .Property("Status", &ZipFile::Status)
      .Property("Error", &ZipFile::Error, &ZipFile::SetError)
      .Property("TotalFileNum", &ZipFile::TotalFileNum);
  // The exclusion set comes from scripts as a list of extensions ({".meta", ".manifest"}).
  binder.StaticClass("CorvaneFramework.ZipUtil")
      .Function("Compress",
                [](const std::string& dir, const std::string& zipFileName,
                   std::optional<std::vector<std::string>> excludeFiles) {
                  // An omitted list stays an empty optional, while an empty list becomes an empty
                  // set, so Compress can tell the two apart. Duplicate extensions collapse into
                  // one entry.
                  std::optional<std::set<std::string>> exclude;
                  if (excludeFiles) exclude.emplace(excludeFiles->begin(), excludeFiles->end());
                  ZipUtil::Compress(dir, zipFileName, exclude);
                })
      .Function("UnCompress",
                [](const std::string& filePath, const std::string& outputPath, bridge::LuaFunction callback) {
                  return ZipUtil::UnCompress(filePath, outputPath, ZipCallback(std::move(callback)));
                });
}

}  // namespace

void RegisterIoBindings(bridge::Binder& binder) {
  // Kept in a named variable because the helpers take a non-const reference, which cannot bind to
  // a temporary.
  auto files = binder.StaticClass("CorvaneFramework.FileUtils");
  RegisterSearch(files);
  RegisterReading(files);
  RegisterFileSystem(files);
  RegisterCodecs(binder);
  RegisterZip(binder);
}

}  // namespace CorvaneFramework
