// The blocking helpers against loopback servers.
#include "framework/network/web/network_util.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/framework/network/web/raw_server.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace CorvaneFramework;
using web_test::RawConnection;
using web_test::RawRequest;
using web_test::RawServer;

// Answers with the request line and body, or 404 for paths under /missing.
void Echo(const RawRequest& r, RawConnection& c) {
  // The leading space pins the match to the start of the request target.
  if (r.Line().find(" /missing") != std::string::npos) {
    c.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope");
    return;
  }
  // The answer repeats what arrived, so the client's return value shows the request it sent.
  const std::string body = r.Line() + "|" + r.body;
  c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST(NetworkUtilTest, RequestsPutTheFieldsInTheQueryOrTheBody) {
  RawServer server(Echo);
  const ParamList fields = {{"k", "v w"}, {"n", "1"}};
  // In the query each byte of these values is percent-encoded, letters and digits too: 'v w'
  // becomes %76%20%77. The POST body below carries the same fields as they are.
  EXPECT_EQ(NetworkUtil::SendRequest(server.Url("/q"), "GET", &fields, 2000),
            "GET /q?k=%76%20%77&n=%31 HTTP/1.1|");
  EXPECT_EQ(NetworkUtil::SendRequest(server.Url("/p"), "POST", &fields, 2000), "POST /p HTTP/1.1|k=v w&n=1");
  // A 404 and a refused connection both come back as nullopt, so the caller cannot tell them apart
  // by the result.
  EXPECT_EQ(NetworkUtil::SendRequest(server.Url("/missing"), "GET", nullptr, 2000), std::nullopt);
  EXPECT_EQ(NetworkUtil::SendRequest("http://127.0.0.1:" + std::to_string(web_test::ClosedPort()), "GET",
                                     nullptr, 2000),
            std::nullopt);
}

TEST(NetworkUtilTest, DownloadsNeverTouchAnExistingFileAndLeaveNoPartialOne) {
  RawServer server(Echo);
  corvane_test::TempDir dir("net-util");
  EXPECT_TRUE(NetworkUtil::DownLoadFile(server.Url("/f"), (dir / "new.bin").string(), 2000));
  EXPECT_EQ(corvane_test::ReadText(dir / "new.bin"), "GET /f HTTP/1.1|");
  corvane_test::WriteText(dir / "old.bin", "keep");
  // The server would answer this path with other text, so "keep" surviving shows that the existing
  // file was left alone.
  EXPECT_FALSE(NetworkUtil::DownLoadFile(server.Url("/f"), (dir / "old.bin").string(), 2000));
  EXPECT_EQ(corvane_test::ReadText(dir / "old.bin"), "keep");
  // A failed status must not leave a file behind, not even one holding the 'nope' body.
  EXPECT_FALSE(NetworkUtil::DownLoadFile(server.Url("/missing"), (dir / "gone.bin").string(), 2000));
  EXPECT_FALSE(fs::exists(dir / "gone.bin"));
}

TEST(NetworkUtilTest, UploadReturnsTheAnswer) {
  RawServer server(Echo);
  corvane_test::TempDir dir("net-util");
  corvane_test::WriteText(dir / "f.txt", "data");
  const auto answer = NetworkUtil::UploadFile(server.Url("/up"), "f.txt", (dir / "f.txt").string(), nullptr);
  ASSERT_TRUE(answer.has_value());
  // Only the start is matched: the request line, then the two dashes that open the multipart body,
  // with the boundary left open.
  EXPECT_EQ(answer->rfind("POST /up HTTP/1.1|--", 0), 0u) << *answer;
  EXPECT_NE(answer->find("\r\n\r\ndata\r\n"), std::string::npos);
  // A missing local file gives nullopt rather than an exception.
  EXPECT_EQ(NetworkUtil::UploadFile(server.Url("/up"), "f", (dir / "none").string(), nullptr), std::nullopt);
}

}  // namespace
