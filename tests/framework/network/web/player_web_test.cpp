// The script surface of HTTP, downloads, uploads and zip through the real tools: corvane-pack packs a game
// script, corvane-player plays it against loopback servers run by this test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/framework/network/web/raw_server.h"
#include "tests/framework/network/web/resource_answers.h"
#include "tests/framework/network/web/web_fixture.h"
#include "tests/framework/network/web/zip_fixture.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tools/http_server/file_server.h"

namespace {

namespace fs = std::filesystem;
using corvane_test::ReadText;
using corvane_test::Shell;
using corvane_test::WriteText;
using web_test::RangeAnswer;
using web_test::RawConnection;
using web_test::RawRequest;
using web_test::RawServer;

// The script's checks run in web.lua inside the player. This side prepares servers and files,
// passes their addresses in a generated Lua table, runs the packer and the player as processes,
// then reads the log, the files and the recorded requests.
TEST(PlayerWebTest, ScriptsUseRequestsDownloadsUploadsAndZip) {
  corvane_test::TempDir temp("player-web");
  const fs::path dir = temp.path();
  for (const char* sub : {"src/test", "data", "persistent", "files", "work"})
    fs::create_directories(dir / sub);
  WriteText(dir / "files" / "res.bin", std::string(1234, 'r'));

  corvane::http_server::FileServer files({dir / "files", "", "", {}});
  ASSERT_GT(files.Start(), 0);
  RawServer echo([](const RawRequest& r, RawConnection& c) {
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\n\r\n" + r.body);
  });
  // The handler names the server it is being passed to. That works because it holds a reference
  // and runs only when a request arrives, after construction; the stall and whole servers below do
  // the same.
  RawServer resume([&](const RawRequest& r, RawConnection& c) {
    web_test::ServeResource(RangeAnswer::Correct, r, c, resume.Stopping());
  });
  corvane::http_server::FileServer tls(
      {dir / "files", web_test::Cert("server.pem").string(), web_test::Cert("server.key").string(), {}});
  ASSERT_GT(tls.Start(), 0);
  WriteText(dir / "files" / "hello.txt", "hello");
  RawServer stall([&](const RawRequest& r, RawConnection& c) {
    web_test::ServeResource(RangeAnswer::Stall, r, c, stall.Stopping());
  });
  RawServer nodns([](const RawRequest&, RawConnection& c) {
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n{\"ips\": []}");
  });
  RawServer whole([&](const RawRequest& r, RawConnection& c) {
    web_test::ServeResource(RangeAnswer::Whole, r, c, whole.Stopping());
  });

  const fs::path work = dir / "work";
  const std::string resource = web_test::Resource();
  // With the first 300 bytes already on disk, a resumed download has to ask for bytes=300-.
  WriteText(work / "resume.bin", resource.substr(0, 300));
  WriteText(work / "whole.bin", resource.substr(0, 300));
  WriteText(work / "upload.bin", "file bytes");
  web_test::MakeZip(work / "good.zip", {{"d/", ""}, {"d/a.txt", "hello"}});
  // An entry that climbs out of its target directory; work/evil.txt must not exist after the run.
  web_test::MakeZip(work / "evil.zip", {{"../evil.txt", "x"}});
  WriteText(work / "stalled.bin", resource.substr(0, 300));
  fs::create_directories(work / "pack");
  WriteText(work / "pack" / "a.txt", "aaa");
  WriteText(work / "pack" / "b.meta", "meta");

  // Values go between single quotes unescaped, so none of them may hold a quote or a backslash.
  // The closing line break keeps the table apart from the first line of web.lua.
  const std::string config = "CONFIG = { files = '" + files.Base() +
                             "', echo = 'http://127.0.0.1:" + std::to_string(echo.Port()) +
                             "', resume = 'http://127.0.0.1:" + std::to_string(resume.Port()) +
                             "', whole = 'http://127.0.0.1:" + std::to_string(whole.Port()) + "', tls = '" +
                             tls.Base() + "', nodns = 'http://127.0.0.1:" + std::to_string(nodns.Port()) +
                             "', stall = 'http://127.0.0.1:" + std::to_string(stall.Port()) +
                             "', closed = 'http://127.0.0.1:" + std::to_string(web_test::ClosedPort()) +
                             "', dir = '" + work.string() + "', resource = '" + resource + "' }\n";
  WriteText(dir / "src" / "Main.lua", config + ReadText(fs::path(WEB_TEST_SCRIPTS) / "web.lua"));
  WriteText(dir / "src" / "test" / "check.lua", ReadText(fs::path(SURFACE_CHECK)));
  ASSERT_EQ(Shell(std::string(CORVANE_PACK) + " scripts " + (dir / "src").string() + " " +
                  (dir / "data").string() + " >/dev/null 2>&1"),
            0);
  // A player run against a test CA trusts it through the one override.
  const int code =
      Shell("SSL_CERT_FILE=" + web_test::Cert("ca.pem").string() + " " + std::string(CORVANE_PLAYER) +
            " --data " + (dir / "data").string() + " --persistent " + (dir / "persistent").string() +
            " --fps 200 --seconds 60 >/dev/null 2>" + (dir / "player.err").string());
  // Read before the exit code is checked, so that a failure can print it.
  const std::string log = ReadText(dir / "persistent" / "Log" / "game.log");
  EXPECT_EQ(code, 0) << log << ReadText(dir / "player.err");
  // Every scenario ran its checks: a script that stopped early would report far fewer.
  const std::size_t at = log.find("web checks passed: ");
  ASSERT_NE(at, std::string::npos) << log;
  // 19 is the length of "web checks passed: ", and stoi stops at the first character after the
  // number.
  EXPECT_GE(std::stoi(log.substr(at + 19)), 40) << log;
  EXPECT_NE(log.find(", failed: 0"), std::string::npos) << log;

  // Both files must equal the resource exactly, so the 300 bytes that were there first may not
  // appear twice, whichever way the server answers the range.
  EXPECT_EQ(ReadText(work / "resume.bin"), resource);
  EXPECT_EQ(ReadText(work / "whole.bin"), resource);
  // The second recorded request is the one that carries the range; at() throws if fewer arrived,
  // which fails the test.
  EXPECT_EQ(resume.Requests().at(1).Header("Range"), "bytes=300-");
  EXPECT_EQ(whole.Requests().at(1).Header("Range"), "bytes=300-");
  EXPECT_FALSE(fs::exists(work / "evil.txt"));
  EXPECT_FALSE(fs::exists(dir / "data" / "escape.txt"));
  // 300 bytes were there and the stalled transfer added 100: what arrived before the stall stays
  // on disk.
  EXPECT_EQ(ReadText(work / "stalled.bin"), resource.substr(0, 400));
}

}  // namespace
