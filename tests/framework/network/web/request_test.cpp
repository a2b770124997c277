// HTTPRequest, the direct TLS exchange and name resolution over HTTP against real loopback servers.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "framework/network/socket/network_manager.h"
#include "framework/network/web/direct_tls_exchange.h"
#include "framework/network/web/http_request.h"
#include "tests/framework/network/web/raw_server.h"
#include "tests/framework/network/web/web_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/http_server/file_server.h"

namespace {

using namespace CorvaneFramework;
using web_test::PumpUntil;
using web_test::RawConnection;
using web_test::RawRequest;
using web_test::RawServer;

// Written by the completion handler, read by the test. calls catches a handler that runs twice,
// and the optionals keep a missing value apart from an empty string, which the cases below rely
// on.
struct Outcome {
  int calls = 0;
  int status = 0;
  std::optional<std::string> error;
  std::optional<std::string> text;
};

// Starts the request and runs frames until its handler ran.
Outcome Complete(const std::string& url, const std::string& method, int timeout,
                 const std::function<void(HTTPRequest&)>& configure = {}) {
  // Shared with the handler: if the wait gives up, EXPECT lets the function go on, and a late call
  // must still find its target alive.
  auto outcome = std::make_shared<Outcome>();
  auto request =
      std::make_shared<HTTPRequest>(url, method, timeout, [outcome](std::shared_ptr<HTTPResponse> r) {
        ++outcome->calls;
        outcome->status = r->StatusCode();
        outcome->error = r->Error();
        outcome->text = r->GetResponseText();
      });
  if (configure) configure(*request);
  request->Start();
  EXPECT_TRUE(PumpUntil([&] { return outcome->calls > 0; })) << url;
  // Pending tasks get a chance to run before the second look, so a repeated completion would show
  // as 2.
  web_test::SettleTasks();
  EXPECT_EQ(outcome->calls, 1) << url;
  return *outcome;
}

// The length is computed from the body. Text passed as extra must end in its own line break, as
// the next header follows directly.
std::string Answer(int status, const std::string& reason, const std::string& body,
                   const std::string& extra = "") {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra + "Connection: close\r\n\r\n" +
         body;
}

class FileServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(temp_ / "res.bin", std::ios::binary) << std::string(1234, 'r');
    std::ofstream(temp_ / "hello.txt") << "hello";
  }
  corvane_test::TempDir temp_{"web-request"};
};

TEST_F(FileServerTest, OutcomesOfNormalRequests) {
  corvane::http_server::FileServer server({temp_.path(), "", "", {}});
  ASSERT_GT(server.Start(), 0);
  RawServer noContent([](const RawRequest&, RawConnection& c) { c.Send("HTTP/1.1 204 No Content\r\n\r\n"); });
  // error is not only for failures: HEAD puts the length, "1234", there, and a 204 gives an empty
  // string with no text. An HTTP error keeps its status and reads ProtocolError, while a refused
  // connection has status -1. Methods in lower case are accepted, and the path with .. ends as a
  // plain 404.
  struct Case {
    std::string url, method;
    int status;
    std::optional<std::string> error, text;
  } cases[] = {
      {server.Base() + "/res.bin", "head", 200, "1234", std::nullopt},
      {server.Base() + "/hello.txt", "get", 200, std::nullopt, "hello"},
      {server.Base() + "/missing", "GET", 404, "ProtocolError", std::nullopt},
      {server.Base() + "/../etc/passwd", "GET", 404, "ProtocolError", std::nullopt},
      {noContent.Url("/x"), "GET", 204, "", std::nullopt},
      {"http://127.0.0.1:" + std::to_string(web_test::ClosedPort()) + "/x", "GET", -1, "ConnectFailure",
       std::nullopt},
  };
  for (const Case& c : cases) {
    const Outcome o = Complete(c.url, c.method, 5000);
    EXPECT_EQ(o.status, c.status) << c.url;
    EXPECT_EQ(o.error, c.error) << c.url;
    EXPECT_EQ(o.text, c.text) << c.url;
  }
}

TEST(HttpRequestTest, PostSendsExactlyTheBuiltBodyWithoutAnAddedContentType) {
  RawServer server([](const RawRequest&, RawConnection& c) { c.Send(Answer(200, "OK", "done")); });
  // AddPostData encodes each byte of the value, so 'a b' becomes %61%20%62, while SetPostData adds
  // its text unchanged after an &. Together they give user=%61%20%62&x=1.
  const Outcome plain = Complete(server.Url("/form"), "post", 5000, [](HTTPRequest& r) {
    r.AddPostData("user", "a b");
    r.SetPostData("x=1");
  });
  EXPECT_EQ(plain.text, "done");
  const Outcome typed = Complete(server.Url("/typed"), "POST", 5000, [](HTTPRequest& r) {
    r.SetPostData("{}");
    r.SetContentType("application/json");
  });
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Line(), "POST /form HTTP/1.1");
  EXPECT_EQ(requests[0].body, "user=%61%20%62&x=1");
  EXPECT_EQ(requests[0].Header("Content-Type"), "");
  EXPECT_EQ(requests[0].Header("Expect"), "");
  EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");
  EXPECT_EQ(requests[1].body, "{}");
}

TEST(HttpRequestTest, UnusableUrlsRaiseAtStart) {
  for (std::string url : {"", "127.0.0.1/x", "ftp://h/x", "file:///etc/passwd"}) {
    auto request = std::make_shared<HTTPRequest>(url, "GET", 1000, nullptr);
    try {
      request->Start();
      ADD_FAILURE() << "no error for '" << url << "'";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Start failed for '" + url + "': ", 0), 0u) << e.what();
    }
  }
}

TEST(HttpRequestTest, BrokenAnswersEndInAnErrorName) {
  // 9 of the promised 100 bytes arrive before the handler returns and the connection closes.
  RawServer cut([](const RawRequest&, RawConnection& c) {
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this");
  });
  // The same shortfall with the connection held open, so that the timeout and not a close ends the
  // request.
  RawServer stall([&](const RawRequest&, RawConnection& c) {
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsome");
    c.Hold(stall.Stopping());
  });
  RawServer silent([](const RawRequest&, RawConnection&) {});
  RawServer garbage([](const RawRequest&, RawConnection& c) { c.Send("SSH-2.0-hello\r\n\r\n"); });
  RawServer negative([](const RawRequest&, RawConnection& c) {
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc");
  });
  struct Case {
    std::string url;
    std::string error;
  } cases[] = {{cut.Url("/"), "ReceiveFailure"},
               {stall.Url("/"), "Timeout"},
               {silent.Url("/"), "ConnectionClosed"},
               {garbage.Url("/"), "ServerProtocolViolation"},
               {negative.Url("/"), "ServerProtocolViolation"}};
  for (const Case& c : cases) {
    // 700 ms has to be enough for the four answers that end at once; the stall uses all of it.
    const Outcome o = Complete(c.url, "GET", 700);
    EXPECT_EQ(o.status, -1) << c.url;
    EXPECT_EQ(o.error, c.error) << c.url;
  }
}

TEST_F(FileServerTest, RedirectsAreFollowedOnlyToHttp) {
  corvane::http_server::FileServer server({temp_.path(), "", "", {}});
  ASSERT_GT(server.Start(), 0);
  // The request path picks the target: /local leads to a file URL, anything else to the file
  // server. The refused case ends with status -1 and no text, so nothing of the local file comes
  // through.
  RawServer redirect([&](const RawRequest& r, RawConnection& c) {
    const std::string to =
        r.Line().find("/local") != std::string::npos ? "file:///etc/passwd" : server.Base() + "/hello.txt";
    c.Send("HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n");
  });
  const Outcome followed = Complete(redirect.Url("/web"), "GET", 5000);
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.text, "hello");
  const Outcome refused = Complete(redirect.Url("/local"), "GET", 5000);
  EXPECT_EQ(refused.status, -1);
  EXPECT_EQ(refused.text, std::nullopt);
}

TEST(HttpRequestTest, CloseCancelsARunningRequest) {
  // The server never answers and the timeout is 0, so Close is what ends the request.
  RawServer stall([&](const RawRequest&, RawConnection& c) { c.Hold(stall.Stopping()); });
  auto outcome = std::make_shared<Outcome>();
  auto request =
      std::make_shared<HTTPRequest>(stall.Url("/"), "GET", 0, [outcome](std::shared_ptr<HTTPResponse> r) {
        ++outcome->calls;
        outcome->status = r->StatusCode();
        outcome->error = r->Error();
      });
  request->Start();
  // Close must hit a request that is under way, so the test waits until the server has recorded
  // it.
  ASSERT_TRUE(PumpUntil([&] { return stall.Requests().size() == 1; }));
  request->Start();  // refused while running
  request->Close();
  ASSERT_TRUE(PumpUntil([&] { return outcome->calls > 0; }));
  web_test::SettleTasks();
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_EQ(outcome->status, -1);
  EXPECT_EQ(outcome->error, "RequestCanceled");
  // Still one recorded request: the second Start sent none of its own.
  EXPECT_EQ(stall.Requests().size(), 1u);
}

class HttpsTest : public FileServerTest {};

TEST_F(HttpsTest, CertificatesAreCheckedAgainstTheTestCaAndTheHost) {
  using corvane::http_server::FileServer;
  // Three servers with the same files and different certificates. The first must be accepted under
  // both of the URLs tried; the other two must fail as TrustFailure with status -1, without an
  // HTTP status.
  FileServer good({temp_.path(), web_test::Cert("server.pem"), web_test::Cert("server.key"), {}});
  FileServer otherHost({temp_.path(), web_test::Cert("other.pem"), web_test::Cert("other.key"), {}});
  FileServer stranger({temp_.path(), web_test::Cert("stranger.pem"), web_test::Cert("stranger.key"), {}});
  ASSERT_GT(good.Start(), 0);
  ASSERT_GT(otherHost.Start(), 0);
  ASSERT_GT(stranger.Start(), 0);
  struct Case {
    std::string url;
    int status;
    std::optional<std::string> error;
  } cases[] = {{good.Base() + "/hello.txt", 200, std::nullopt},
               {"https://localhost:" + std::to_string(good.Port()) + "/hello.txt", 200, std::nullopt},
               {otherHost.Base() + "/hello.txt", -1, "TrustFailure"},
               {stranger.Base() + "/hello.txt", -1, "TrustFailure"}};
  for (const Case& c : cases) {
    const Outcome o = Complete(c.url, "GET", 5000);
    EXPECT_EQ(o.status, c.status) << c.url;
    EXPECT_EQ(o.error, c.error) << c.url;
  }

  // The direct exchange: the URL's host names the server, the address says where it is.
  struct Direct {
    std::string url, address, method, body;
    int status;
    std::string text;
  } direct[] = {
      {"https://localhost/hello.txt", "127.0.0.1", "GET", "", 200, "hello"},
      {"https://127.0.0.1/res.bin", "[127.0.0.1]:80", "GET", "", 200, std::string(1234, 'r')},
      {"https://localhost/missing", "127.0.0.1", "GET", "", 404, "Not"},
      {"https://other.example/hello.txt", "127.0.0.1", "GET", "", -1, ""},
  };
  for (const Direct& d : direct) {
    const DirectExchangeResult r = DirectTlsExchange(d.url, d.address, good.Port(), d.method, d.body, 5000);
    EXPECT_EQ(r.status, d.status) << d.url << ": " << r.text;
    // With status -1 the text is an error message; the table leaves it open, and the checks after
    // the loop look for single words.
    if (d.status != -1) {
      EXPECT_EQ(r.text, d.text) << d.url;
    }
  }
  const DirectExchangeResult unknown =
      DirectTlsExchange("https://localhost/hello.txt", "127.0.0.1", stranger.Port(), "GET", "", 5000);
  // A certificate failure and a failed connection both have status -1 and differ in the text:
  // "refused" here is about the certificate, "connect" below about the closed port.
  EXPECT_EQ(unknown.status, -1);
  EXPECT_NE(unknown.text.find("refused"), std::string::npos) << unknown.text;
  const DirectExchangeResult closed =
      DirectTlsExchange("https://localhost/", "127.0.0.1", web_test::ClosedPort(), "GET", "", 5000);
  EXPECT_EQ(closed.status, -1);
  EXPECT_NE(closed.text.find("connect"), std::string::npos) << closed.text;
}

TEST(DirectExchangeTest, ARawTcpPeerThatNeverAnswersTimesOut) {
  RawServer stall([&](const RawRequest&, RawConnection& c) { c.Hold(stall.Stopping()); });
  // A plain TCP peer that never starts TLS: the handshake waits, and the timeout ends it.
  const DirectExchangeResult r =
      DirectTlsExchange("https://localhost/", "127.0.0.1", stall.Port(), "GET", "", 300);
  EXPECT_EQ(r.status, -1);
  EXPECT_FALSE(r.text.empty());
}

TEST(HttpDnsTest, AnswersAreCheckedAndCached) {
  RawServer names([](const RawRequest& request, RawConnection& c) {
    // The query names the host, and each host stands for one shape of answer; plain.example
    // matches none and falls through to text that is not JSON.
    const std::string line = request.Line();
    auto answer = [&](const std::string& body) { c.Send(Answer(200, "OK", body)); };
    if (line.find("host=good.example") != std::string::npos) return answer(R"({"ips": ["10.1.2.3"]})");
    if (line.find("host=v6.example") != std::string::npos) return answer(R"({"ips": ["::1"]})");
    if (line.find("host=empty.example") != std::string::npos) return answer(R"({"ips": []})");
    if (line.find("host=number.example") != std::string::npos) return answer(R"({"ips": [1]})");
    if (line.find("host=text.example") != std::string::npos) return answer(R"({"ips": "x"})");
    if (line.find("host=name.example") != std::string::npos) return answer(R"({"ips": ["evil.example"]})");
    // The 1500 ms must outlast the time a lookup is willing to wait, since the case expects an
    // empty result and not 10.9.9.9.
    if (line.find("host=slow.example") != std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      return answer(R"({"ips": ["10.9.9.9"]})");
    }
    answer("not json");
  });
  const std::string service = names.Url("/d?host=");
  // An address is accepted in IPv4 or IPv6 form. An empty list, a number, a string in place of the
  // list, a host name or a URL without a scheme gives an empty string, not an exception.
  struct Case {
    std::string url, ip;
  } cases[] = {
      {"http://good.example/x", "10.1.2.3"}, {"https://v6.example/x", "::1"}, {"http://empty.example/x", ""},
      {"http://number.example/x", ""},       {"http://text.example/x", ""},   {"http://name.example/x", ""},
      {"http://slow.example/x", ""},         {"http://plain.example/x", ""},  {"good.example", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NetworkManager::startHttpDNS(c.url, service), c.ip) << c.url;
  // With no service to ask, the result is empty even though this host was already resolved.
  EXPECT_EQ(NetworkManager::startHttpDNS("http://good.example/x", ""), "");
  // The path differs but the host does not: the cache goes by host, and an unchanged request count
  // shows that the answer came from it.
  const std::size_t asked = names.Requests().size();
  EXPECT_EQ(NetworkManager::startHttpDNS("http://good.example/other", service), "10.1.2.3");
  EXPECT_EQ(names.Requests().size(), asked) << "a cached host is not asked again";
}

}  // namespace
