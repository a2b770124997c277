// Downloads with resume and multipart uploads against real loopback servers, driven frame by frame the way
// the per-frame pump drives a script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "framework/network/web/http_download.h"
#include "framework/network/web/http_upload.h"
#include "tests/framework/network/web/raw_server.h"
#include "tests/framework/network/web/resource_answers.h"
#include "tests/framework/network/web/web_fixture.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tools/http_server/file_server.h"

namespace {

namespace fs = std::filesystem;
using namespace CorvaneFramework;
using corvane_test::ReadText;
using corvane_test::WriteText;
using web_test::PumpUntil;
using web_test::RangeAnswer;
using web_test::RawConnection;
using web_test::RawRequest;
using web_test::RawServer;
using web_test::Resource;
using web_test::ServeResource;

// Written by the task's callback and read by Drive between frames. More than one call with a
// non-zero status means that the end was reported twice.
struct Calls {
  int calls = 0;
  int nonZeroCalls = 0;
  int lastStatus = 0;
  bool consecutive = true;  // one call in every frame until the last
};

// Starts the task and runs frames, counting the callback's calls per frame, until the pump has stopped.
template <class Task>
Calls Drive(const std::shared_ptr<Task>& task, const std::shared_ptr<Calls>& run) {
  // PumpUntil tests its condition before each drain, so on the n-th check n - 1 frames have run
  // and the callback must have been called n - 1 times: twice by the third check. The first check
  // has no frame behind it and is left out, and so is the check that sees the final status.
  task->Start();
  int frames = 0;
  EXPECT_TRUE(PumpUntil([&] {
    if (run->lastStatus != 0) return true;
    ++frames;
    if (frames > 1 && run->calls != frames - 1) run->consecutive = false;
    return false;
  }));
  // Runs what is still queued before the counts are copied, so that a second final call would show
  // up in nonZeroCalls.
  web_test::SettleTasks();
  return *run;
}

// The callback needs the task's status, but the task exists only after `make` returns, so it reads
// the task through `holder`. The callback must therefore not run before the assignment, and
// `holder` must outlive it. Replacing the held task while an earlier one still calls back would
// record the wrong status.
template <class Task>
std::shared_ptr<Calls> Counter(std::shared_ptr<Task>& holder,
                               std::function<std::shared_ptr<Task>(ProgressTask::Callback)> make) {
  auto run = std::make_shared<Calls>();
  // Held weakly, so a call that arrives after the test has dropped its counts does nothing.
  std::weak_ptr<Calls> weak = run;
  holder = make([weak, &holder] {
    auto r = weak.lock();
    if (!r) return;
    ++r->calls;
    r->lastStatus = holder->Status();
    if (r->lastStatus != 0) ++r->nonZeroCalls;
  });
  return run;
}

// Members are destroyed in reverse order, so the fixture releases its task before the directory
// the task writes to. Each Make replaces the task but keeps the same target file, which lets one
// run resume what another left.
class DownloadTest : public ::testing::Test {
 protected:
  std::shared_ptr<Calls> Make(const std::string& url, int timeout = 5000) {
    return Counter<HTTPDownLoad>(task_, [&](ProgressTask::Callback cb) {
      return std::make_shared<HTTPDownLoad>(url, (dir_ / "file.bin").string(), timeout, std::move(cb));
    });
  }
  corvane_test::TempDir dir_{"web-download"};
  std::shared_ptr<HTTPDownLoad> task_;
};

// The size from HEAD and the local file's length decide the GET. With 300 of 1,000 bytes it asks
// for "bytes=300-"; an empty file or one longer than the resource is fetched anew without a range.
// A refused answer must leave the 300 bytes untouched, while a body that ends early keeps its 100
// new bytes, giving 400. A successful resume reports 200, not the 206 the server sent.
TEST_F(DownloadTest, ResumeKeepsExactlyTheServersBytes) {
  const std::string resource = Resource();
  struct Case {
    const char* name;
    RangeAnswer mode;
    std::string before;  // the file's contents before the run
    int status, httpStatusCode;
    std::string error;
    std::string after;
    std::string range;  // the Range header the GET must carry ("" for none)
  } cases[] = {
      {"resume at 300", RangeAnswer::Correct, resource.substr(0, 300), 1, 200, "", resource, "bytes=300-"},
      {"fresh file", RangeAnswer::Correct, "", 1, 200, "", resource, ""},
      {"200 to a range", RangeAnswer::Whole, resource.substr(0, 300), 1, 200, "", resource, "bytes=300-"},
      {"206 at the wrong start", RangeAnswer::WrongStart, resource.substr(0, 300), -1, 206,
       "the range answer 'bytes 200-999/1000' does not continue at byte 300 of 1000", resource.substr(0, 300),
       "bytes=300-"},
      {"206 of another total", RangeAnswer::WrongTotal, resource.substr(0, 300), -1, 206,
       "does not continue at byte 300 of 1000", resource.substr(0, 300), "bytes=300-"},
      {"416", RangeAnswer::NotSatisfiable, resource.substr(0, 300), -1, 416, "ProtocolError",
       resource.substr(0, 300), "bytes=300-"},
      {"longer than the resource", RangeAnswer::Correct, resource + "tail", 1, 200, "", resource, ""},
      {"body ends early", RangeAnswer::CutShort, resource.substr(0, 300), -1, -1,
       "file not download compelete", resource.substr(0, 400), "bytes=300-"},
      {"no length", RangeAnswer::NoLength, "old", 1, 200, "", resource, ""},
  };
  for (const Case& c : cases) {
    // The handler refers to the server being constructed, because ServeResource needs its stop
    // flag. It is used only once a request arrives, after Url() has been handed out below.
    RawServer server(
        [&](const RawRequest& r, RawConnection& conn) { ServeResource(c.mode, r, conn, server.Stopping()); });
    // Every row shares one path, so the starting contents are rewritten before each run.
    WriteText(dir_ / "file.bin", c.before);
    auto run = Make(server.Url("/res"));
    const Calls done = Drive(task_, run);
    EXPECT_EQ(done.lastStatus, c.status) << c.name << ": " << task_->Error();
    EXPECT_EQ(task_->HttpStatusCode(), c.httpStatusCode) << c.name;
    // Rows may give just a part of the message, as the one with the wrong total does.
    EXPECT_NE(task_->Error().find(c.error), std::string::npos) << c.name << ": " << task_->Error();
    EXPECT_EQ(ReadText(dir_ / "file.bin"), c.after) << c.name;
    EXPECT_EQ(done.nonZeroCalls, 1) << c.name;
    EXPECT_TRUE(done.consecutive) << c.name;
    // This covers the row without a length too, where no header announces 1,000 and the total has
    // to come from the bytes received.
    if (c.status == 1) {
      EXPECT_EQ(task_->Progress(), 1.0f) << c.name;
      EXPECT_EQ(task_->TotalLengthString(), "1000") << c.name;
    }
    const auto requests = server.Requests();
    // Stops the test here, since both entries are indexed below. Exactly two requests also means
    // that no failure was retried.
    ASSERT_EQ(requests.size(), 2u) << c.name;
    EXPECT_TRUE(requests[0].Line().starts_with("HEAD /res ")) << c.name;
    EXPECT_EQ(requests[1].Header("Range"), c.range) << c.name;
  }
}

// With 1,000 of 1,000 bytes present nothing is left to ask for, so the HEAD is the only request
// and the run still ends with full progress.
TEST_F(DownloadTest, ACompleteFileAsksOnlyForTheSize) {
  RawServer server([&](const RawRequest& r, RawConnection& c) {
    ServeResource(RangeAnswer::Correct, r, c, server.Stopping());
  });
  WriteText(dir_ / "file.bin", Resource());
  auto run = Make(server.Url("/res"));
  EXPECT_EQ(Drive(task_, run).lastStatus, 1);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(task_->Progress(), 1.0f);
}

// Both codes come from the client: nobody answers on the closed port, and the stalled server did
// send a 206 before it went quiet.
TEST_F(DownloadTest, FailuresAndTheirCodes) {
  RawServer stall([&](const RawRequest& r, RawConnection& c) {
    ServeResource(RangeAnswer::Stall, r, c, stall.Stopping());
  });
  struct Case {
    const char* name;
    std::string url;
    int httpStatusCode;
    std::string error;
  } cases[] = {
      {"closed port", "http://127.0.0.1:" + std::to_string(web_test::ClosedPort()) + "/x", 502,
       "ConnectFailure"},
      {"stall mid-body", stall.Url("/res"), 408, "Timeout"},
  };
  for (const Case& c : cases) {
    // The stalled row has to stay last. This line puts the file back to 300 bytes, so a row after
    // it would undo the 400 that the check below the loop expects.
    WriteText(dir_ / "file.bin", Resource().substr(0, 300));
    auto run = Make(c.url, 600);
    const Calls done = Drive(task_, run);
    EXPECT_EQ(done.lastStatus, -1) << c.name;
    EXPECT_EQ(task_->HttpStatusCode(), c.httpStatusCode) << c.name;
    EXPECT_EQ(task_->Error(), c.error) << c.name;
  }
  // The stalled run kept what it had received, for the next run to resume.
  EXPECT_EQ(ReadText(dir_ / "file.bin"), Resource().substr(0, 400));
}

TEST_F(DownloadTest, SavePathThatIsAFolderFails) {
  // A directory at the save path makes opening the file fail although the server answers
  // correctly. Such a local failure is reported as -1, not as an HTTP code.
  fs::create_directories(dir_ / "file.bin");
  RawServer server([&](const RawRequest& r, RawConnection& c) {
    ServeResource(RangeAnswer::Correct, r, c, server.Stopping());
  });
  auto run = Make(server.Url("/res"));
  EXPECT_EQ(Drive(task_, run).lastStatus, -1);
  EXPECT_EQ(task_->HttpStatusCode(), -1);
  EXPECT_NE(task_->Error().find("DownLoad failed for '"), std::string::npos) << task_->Error();
}

TEST_F(DownloadTest, CloseStopsAndTheNextRunResumes) {
  RawServer stall([&](const RawRequest& r, RawConnection& c) {
    ServeResource(RangeAnswer::Stall, r, c, stall.Stopping());
  });
  WriteText(dir_ / "file.bin", Resource().substr(0, 300));
  auto run = Make(stall.Url("/res"), 0);
  task_->Start();
  // 300 bytes from before plus the 100 the server sends before it stalls. Waiting for 400 on disk
  // ensures that the transfer is under way when the second download starts and when Close is
  // called.
  ASSERT_TRUE(PumpUntil([&] { return fs::file_size(dir_ / "file.bin") == 400; }));
  // A second download into the same file while the first runs is refused.
  auto second =
      std::make_shared<HTTPDownLoad>(stall.Url("/res"), (dir_ / "." / "file.bin").string(), 0, nullptr);
  // The refusal is there as soon as Start returns, with no frame run. The extra "." spells the
  // same file differently, so comparing the paths as plain text would not catch it, yet the error
  // repeats the path as it was given.
  second->Start();
  EXPECT_EQ(second->Status(), -1);
  EXPECT_EQ(second->Error(),
            "DownLoad failed for '" + (dir_ / "." / "file.bin").string() + "': already downloading");
  // Close only asks for the end; the final status still arrives through the callback in a later
  // frame, so the test keeps pumping.
  task_->Close();
  ASSERT_TRUE(PumpUntil([&] { return run->lastStatus != 0; }));
  // The first task must be gone before the next one takes over the file and the `task_` pointer
  // that its callback reads.
  web_test::SettleTasks();
  EXPECT_EQ(run->lastStatus, -1);
  EXPECT_EQ(task_->HttpStatusCode(), -1);
  EXPECT_EQ(task_->Error(), "file not download compelete");

  RawServer good([&](const RawRequest& r, RawConnection& c) {
    ServeResource(RangeAnswer::Correct, r, c, good.Stopping());
  });
  auto again = Make(good.Url("/res"));
  EXPECT_EQ(Drive(task_, again).lastStatus, 1);
  // Entry 0 is the HEAD and entry 1 the GET. It continues at 400, so the bytes received before
  // Close were not fetched again.
  EXPECT_EQ(good.Requests().at(1).Header("Range"), "bytes=400-");
  EXPECT_EQ(ReadText(dir_ / "file.bin"), Resource());
}

// GetDownLoadFileSize is called directly, without Start or frames. A server that answers without a
// length gives -1, while a connection that cannot be made throws, so callers have to handle both.
TEST_F(DownloadTest, SizeQuery) {
  RawServer server([&](const RawRequest& r, RawConnection& c) {
    ServeResource(RangeAnswer::Correct, r, c, server.Stopping());
  });
  RawServer noLength([&](const RawRequest& r, RawConnection& c) {
    ServeResource(RangeAnswer::NoLength, r, c, noLength.Stopping());
  });
  EXPECT_EQ(HTTPDownLoad(server.Url("/r"), "x", 1000, nullptr).GetDownLoadFileSize(), 1000);
  EXPECT_EQ(HTTPDownLoad(noLength.Url("/r"), "x", 1000, nullptr).GetDownLoadFileSize(), -1);
  HTTPDownLoad closed("http://127.0.0.1:" + std::to_string(web_test::ClosedPort()) + "/r", "x", 1000,
                      nullptr);
  EXPECT_THROW(closed.GetDownLoadFileSize(), std::runtime_error);
}

// The name sent to the server is fixed to "photo.png" and differs from the names on disk, so a
// test can tell which of the two reaches the form.
class UploadTest : public ::testing::Test {
 protected:
  std::shared_ptr<Calls> Make(const std::string& url, const std::string& path) {
    return Counter<HTTPUpload>(task_, [&](ProgressTask::Callback cb) {
      return std::make_shared<HTTPUpload>(url, "photo.png", path, 5000, std::move(cb));
    });
  }
  corvane_test::TempDir dir_{"web-upload"};
  std::shared_ptr<HTTPUpload> task_;
};

TEST_F(UploadTest, BodyIsExactlyTheFormAndTheFile) {
  RawServer server(
      [](const RawRequest&, RawConnection& c) { c.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"); });
  // The length is passed because the data starts with a zero byte, where a plain literal would
  // end. Two control bytes and seven letters make 9.
  WriteText(dir_ / "f.bin", std::string("\x00\x01payload", 9));
  auto run = Make(server.Url("/up"), (dir_ / "f.bin").string());
  task_->AddPostData("user", "bob");
  // A repeated key throws and the first value stays, as the single "bob" in the body below shows.
  EXPECT_THROW(task_->AddPostData("user", "again"), std::runtime_error);
  const Calls done = Drive(task_, run);
  EXPECT_EQ(done.lastStatus, 1) << task_->Error();
  EXPECT_EQ(task_->HttpStatusCode(), 200);
  EXPECT_EQ(task_->ResponseText(), "ok");
  // Counts the file's bytes alone, not the form around them; the Content-Length checked below
  // covers the whole body.
  EXPECT_EQ(task_->TotalLength(), 9);
  EXPECT_EQ(task_->Progress(), 1.0f);
  const RawRequest request = server.Requests().at(0);
  std::smatch match;
  const std::string type = request.Header("Content-Type");
  ASSERT_TRUE(std::regex_match(type, match, std::regex("multipart/form-data; boundary=(----[0-9a-f]+)")))
      << type;
  // The boundary is generated, so the expected body is built from the one in the header, with two
  // more dashes at each delimiter.
  const std::string b = match[1];
  EXPECT_EQ(request.body,
            "--" + b + "\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\nbob\r\n--" + b +
                "\r\nContent-Disposition: form-data; name=\"fileName\"; filename=\"photo.png\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n" +
                std::string("\x00\x01payload", 9) + "\r\n--" + b + "--\r\n");
  EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));
  // Header gives an empty string for an absent header. Without Expect the client does not wait for
  // a 100 Continue, which this server would not send.
  EXPECT_EQ(request.Header("Expect"), "");
}

// A 201 counts as a failure here, with the status name as the error, but the answer's text is
// kept. A missing file ends with code 0, which sets it apart from any HTTP answer.
TEST_F(UploadTest, OutcomesByAnswer) {
  struct Case {
    const char* name;
    std::string answer;
    bool missing;
    int status, httpStatusCode;
    std::string error, responseText;
  } cases[] = {
      {"created", "HTTP/1.1 201 Created\r\nContent-Length: 3\r\n\r\nnew", false, -1, 201, "Created", "new"},
      {"server error", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", false, -1, 500, "ProtocolError", ""},
      {"missing file", "", true, -1, 0, "file not exists", ""},
  };
  for (const Case& c : cases) {
    RawServer server([&](const RawRequest&, RawConnection& conn) { conn.Send(c.answer); });
    // The file is written for every row; the missing row points to a name that was not created.
    WriteText(dir_ / "f.bin", "x");
    auto run = Make(server.Url("/up"), (dir_ / (c.missing ? "none.bin" : "f.bin")).string());
    const Calls done = Drive(task_, run);
    EXPECT_EQ(done.lastStatus, c.status) << c.name;
    EXPECT_EQ(task_->HttpStatusCode(), c.httpStatusCode) << c.name;
    EXPECT_EQ(task_->Error(), c.error) << c.name;
    EXPECT_EQ(task_->ResponseText(), c.responseText) << c.name;
    EXPECT_EQ(done.nonZeroCalls, 1) << c.name;
  }
}

// With no bytes to count, progress cannot come from dividing sent by total, yet it must end at 1.
// The server's answer confirms that the part arrived under its form name with size 0.
TEST_F(UploadTest, AnEmptyFileEndsWithFullProgress) {
  corvane::http_server::FileServer server({dir_.path(), "", "", {}});
  ASSERT_GT(server.Start(), 0);
  WriteText(dir_ / "empty.bin", "");
  auto run = Make(server.Base() + "/upload", (dir_ / "empty.bin").string());
  EXPECT_EQ(Drive(task_, run).lastStatus, 1) << task_->Error();
  EXPECT_EQ(task_->Progress(), 1.0f);
  EXPECT_EQ(task_->ResponseText(), R"({"fields":{},"files":{"photo.png":0}})");
}

}  // namespace
