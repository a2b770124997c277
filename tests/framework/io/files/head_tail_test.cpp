/*
 * Checks that lines can be read from either end of a file and that whole reads decode text, using
 * files written below the test's temp directory. A table of contents and line counts sends each
 * case through HeadRead and TailRead, the first answering in file order and the second last line
 * first. Further tests cover hashed names, a file still open for appending, byte order marks and a
 * file removed after its path was resolved. The directory has to be on the search path before a
 * read, because names are looked up there.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "tests/framework/io/files/file_test_support.h"

namespace {

using corvane_test::FileUtilsTest;
using CorvaneFramework::FileUtils;
using Lines = std::vector<std::string>;

std::string Repeat(char c, std::size_t n) {
  return std::string(n, c);
}

struct ReadCase {
  const char* what;
  std::string content;
  int lines;
  Lines head;  // file order
  Lines tail;  // last line first
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase; without it a parameter would be printed as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.what;
}

class FileUtilsHeadTail : public FileUtilsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(FileUtilsHeadTail, ReadsLinesFromEitherEnd) {
  const ReadCase& c = GetParam();
  // Stored under its plain name, so both reads pass true; otherwise they would look for the hashed
  // name.
  Write(P("d/file.log"), c.content);
  FileUtils::AddSearchPath(P("d"), false);
  EXPECT_EQ(FileUtils::HeadRead("file.log", c.lines, true), c.head) << c.what;
  EXPECT_EQ(FileUtils::TailRead("file.log", c.lines, true), c.tail) << c.what;
}

// Lines that straddle the 2048-byte chunks.
const std::string kLong1 = Repeat('a', 3000);
// With its LF this line fills exactly 2048 bytes, which puts the LF on the last byte of a chunk
// when it starts the file.
const std::string kLong2 = Repeat('b', 2047);
// Longer than two chunks, so at least one whole chunk inside it holds no line break.
const std::string kLong3 = Repeat('c', 5000);
const std::string kHuge = Repeat('d', 1 << 20);

// Emptiness is judged before the CR is trimmed: a bare LF gives no line, while CR LF gives an
// empty string. Skipped lines leave the count alone, so asking for 1 from the end of "a\n\n\nb\n"
// still gives b. No lines means an empty list, not the null of a missing file.
INSTANTIATE_TEST_SUITE_P(
    Files, FileUtilsHeadTail,
    ::testing::Values(
        ReadCase{"empty file", "", 5, {}, {}},
        ReadCase{"no line break", "only line", 3, {"only line"}, {"only line"}},
        ReadCase{"ends with LF", "one\ntwo\nthree\n", 5, {"one", "two", "three"}, {"three", "two", "one"}},
        ReadCase{"fewer asked", "one\ntwo\nthree\n", 2, {"one", "two"}, {"three", "two"}},
        ReadCase{"zero asked", "one\ntwo\n", 0, {}, {}},
        ReadCase{"CRLF trimmed", "one\r\ntwo\r\n", 5, {"one", "two"}, {"two", "one"}},
        ReadCase{"empty lines skipped, CR-only lines kept",
                 "a\n\n\nb\n\r\nc",
                 5,
                 {"a", "b", "", "c"},
                 {"c", "", "b", "a"}},
        ReadCase{"skipped lines do not count", "a\n\n\nb\n", 1, {"a"}, {"b"}},
        ReadCase{"only line breaks", "\n\n\n", 5, {}, {}},
        ReadCase{"lines across chunks",
                 kLong1 + "\n" + kLong2 + "\n" + kLong3,
                 5,
                 {kLong1, kLong2, kLong3},
                 {kLong3, kLong2, kLong1}},
        ReadCase{"a line of a megabyte",
                 "start\n" + kHuge + "\nend",
                 5,
                 {"start", kHuge, "end"},
                 {"end", kHuge, "start"}},
        ReadCase{"LF on a chunk edge", kLong2 + "\nx\n", 5, {kLong2, "x"}, {"x", kLong2}},
        ReadCase{"UTF-8 kept", "第一行\n第二行\n", 5, {"第一行", "第二行"}, {"第二行", "第一行"}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) {
      // Test names may hold only letters, digits and underscores and must be unique, so each run
      // of other characters becomes one underscore: "UTF-8 kept" turns into UTF_8_kept.
      std::string name;
      for (const char* c = info.param.what; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)))
          name.push_back(*c);
        else if (!name.empty() && name.back() != '_')
          name.push_back('_');
      }
      return name;
    });

TEST_F(FileUtilsTest, HeadAndTailOfHashedNames) {
  Write(P("d/" + FileUtils::Md5Path("logs/game")), "1\n2\n3\n");
  FileUtils::AddSearchPath(P("d"), false);
  EXPECT_EQ(FileUtils::TailRead("logs/game", 1), (Lines{"3"}));
  EXPECT_EQ(FileUtils::HeadRead("logs/game", 1), (Lines{"1"}));
}

TEST_F(FileUtilsTest, TailReadSeesWhatAnOpenWriterHasFlushed) {
  FileUtils::AddSearchPath(P("d"), false);
  Write(P("d/game.log"), "");
  std::ofstream writer(P("d/game.log"), std::ios::binary | std::ios::app);
  // The flush moves the text out of the stream's buffer while the file stays open; the second read
  // must then notice that the file has grown.
  writer << "first\nsecond\n" << std::flush;
  EXPECT_EQ(FileUtils::TailRead("game.log", 1, true), (Lines{"second"}));
  writer << "third\n" << std::flush;
  EXPECT_EQ(FileUtils::TailRead("game.log", 2, true), (Lines{"third", "second"}));
}

// Expected text is UTF-8. For example, the little-endian bytes 2C 4E form U+4E2C, encoded as E4 B8
// AC, and the pair D83D DE00 forms U+1F600. The UTF-16 literals contain zero bytes, so their
// length of 6 is given explicitly; a plain conversion would stop at the first zero.
TEST_F(FileUtilsTest, WholeReadsDropUtf8MarkAndConvertUtf16) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain", "abc", "abc"},
      {"utf-8 mark",
       "\xEF\xBB\xBF"
       "abc",
       "abc"},
      {"utf-16 le",
       std::string("\xFF\xFE"
                   "a\0\x2C\x4E",
                   6),
       "a\xE4\xB8\xAC"},
      {"utf-16 be", std::string("\xFE\xFF\0a\x4E\x2C", 6), "a\xE4\xB8\xAC"},
      {"utf-16 le surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
      {"invalid utf-8 kept as bytes", "\xC3\x28", "\xC3\x28"},
  };
  FileUtils::AddSearchPath(P("d"), false);
  for (const Case& c : cases) {
    Write(P("d/t.txt"), c.bytes);
    FileUtils::ClearPathCache();
    EXPECT_EQ(FileUtils::ReadAllText("t.txt", true), c.text) << c.what;
    // The byte read keeps the mark and the original encoding; only the text read converts.
    auto raw = FileUtils::ReadAllBytes("t.txt", true);
    ASSERT_TRUE(raw);
    EXPECT_EQ(std::string(raw->begin(), raw->end()), c.bytes) << c.what;
  }
}

TEST_F(FileUtilsTest, ReadingAResolvedFileThatVanishedThrows) {
  Write(P("d/t.txt"), "x");
  FileUtils::AddSearchPath(P("d"), false);
  // Resolving first puts the path in the cache, which is not checked again, so the reads below
  // fail on opening the file instead of returning null for a missed lookup.
  ASSERT_TRUE(FileUtils::GetFilePath("t.txt", true));
  std::filesystem::remove(P("d/t.txt"));
  EXPECT_THROW(FileUtils::ReadAllText("t.txt", true), std::runtime_error);
  EXPECT_THROW(FileUtils::TailRead("t.txt", 1, true), std::runtime_error);
  EXPECT_THROW(FileUtils::HeadRead("t.txt", 1, true), std::runtime_error);
  EXPECT_THROW(FileUtils::getFileContent(P("d/t.txt")), std::runtime_error);
}

}  // namespace
