// Whole-file reads and writes for tests, and the real binaries run through the shell.
#pragma once

#include <filesystem>
#include <string>

namespace corvane_test {

// The file's bytes; empty when it cannot be read (a log the run did not leave, say).
std::string ReadText(const std::filesystem::path& path);
// Writes the bytes, making the folders above the file first.
void WriteText(const std::filesystem::path& path, const std::string& bytes);
// Runs the command line through the shell: its exit code, or -1 when it did not exit normally.
int Shell(const std::string& command);

}  // namespace corvane_test
