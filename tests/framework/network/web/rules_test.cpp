// The shared HTTP rules as bytes: encoding, queries, form bodies, URL checks, status names, the multipart
// body, the direct exchange's request and its response parser.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "framework/network/web/direct_response_parser.h"
#include "framework/network/web/direct_tls_exchange.h"
#include "framework/network/web/http_rules.h"
#include "framework/network/web/multipart_body.h"

namespace {

using namespace CorvaneFramework;
using State = DirectResponseParser::State;

// Letters, digits and "~" are escaped as well, with lowercase hex, so a general-purpose encoder
// that leaves unreserved characters alone would fail here. The two bytes of a UTF-8 character
// become two separate escapes.
TEST(HttpRulesTest, EveryByteIsPercentEncoded) {
  struct Case {
    std::string in, out;
  } cases[] = {{"a b", "%61%20%62"}, {"\n", "%0a"}, {"\xc3\xa9", "%c3%a9"}, {"", ""}, {"Z9~", "%5a%39%7e"}};
  for (const Case& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
}

// BuildURL escapes values but leaves these keys as they are: "v" is byte 0x76 and becomes %76. It
// joins with "&" when the URL already has a query. A null list leaves the URL untouched, while an
// empty one still adds the "?". WritePostData writes the same pairs unescaped.
TEST(HttpRulesTest, QueriesAndFormBodiesKeepTheOrderOfAdding) {
  const ParamList params = {{"k", "v"}, {"n", "1"}};
  const ParamList none;
  EXPECT_EQ(BuildURL("http://h/p", &params), "http://h/p?k=%76&n=%31");
  EXPECT_EQ(BuildURL("http://h/p?x=1", &params), "http://h/p?x=1&k=%76&n=%31");
  EXPECT_EQ(BuildURL("http://h/p", nullptr), "http://h/p");
  EXPECT_EQ(BuildURL("http://h/p", &none), "http://h/p?");
  EXPECT_EQ(WritePostData(&params), "k=v&n=1");
  EXPECT_EQ(WritePostData(nullptr), "");
}

// UrlProblem returns the reason for a refusal, and an empty string means the URL can be sent. The
// uppercase row pins that the scheme is matched without regard to case, and the bracketed row that
// colons inside an IPv6 host are accepted.
TEST(HttpRulesTest, OnlyAbsoluteHttpUrlsCanBeSent) {
  struct Case {
    std::string url, problem;
  } cases[] = {
      {"", "empty URL"},
      {"127.0.0.1/x", "no scheme"},
      {"ftp://h/x", "unsupported scheme 'ftp'"},
      {"file:///etc/passwd", "unsupported scheme 'file'"},
      {"http://127.0.0.1:8080/x?y=1", ""},
      {"HTTPS://example.org", ""},
      {"http://[::1]:80/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlProblem(c.url), c.problem) << c.url;
}

// A code without a known name falls back to its digits, so 299 gives "299" and the result is not
// empty.
TEST(HttpRulesTest, StatusNamesWithoutSpacesOrTheNumber) {
  struct Case {
    long code;
    std::string name;
  } cases[] = {{201, "Created"},     {202, "Accepted"},     {203, "NonAuthoritativeInformation"},
               {204, "NoContent"},   {205, "ResetContent"}, {206, "PartialContent"},
               {304, "NotModified"}, {299, "299"},          {404, "NotFound"}};
  for (const Case& c : cases) EXPECT_EQ(StatusName(c.code), c.name) << c.code;
}

// A bare "1" has to be refused although some address parsers read it as 0.0.0.1. BracketedHost
// leaves a host that already has brackets alone, so applying it twice does no harm. AddressHost
// must not take the last colon of a bare "::1" for the start of a port.
TEST(HttpRulesTest, IpLiteralsAndBrackets) {
  EXPECT_TRUE(IsIpLiteral("127.0.0.1"));
  EXPECT_TRUE(IsIpLiteral("::1"));
  EXPECT_TRUE(IsIpLiteral("[::1]"));
  EXPECT_FALSE(IsIpLiteral("evil.example"));
  EXPECT_FALSE(IsIpLiteral("1"));
  EXPECT_EQ(BracketedHost("::1"), "[::1]");
  EXPECT_EQ(BracketedHost("[::1]"), "[::1]");
  EXPECT_EQ(BracketedHost("10.0.0.1"), "10.0.0.1");
  EXPECT_EQ(AddressHost("::1"), "::1");
  EXPECT_EQ(AddressHost("[::1]:443"), "::1");
  EXPECT_EQ(AddressHost("10.0.0.1:80"), "10.0.0.1");
  EXPECT_EQ(AddressHost("10.0.0.1"), "10.0.0.1");
}

// Each delimiter line is two dashes plus the boundary, so "----abc" appears with six dashes, and
// the closing one has two more at its end. The file's bytes go between head and tail, which is why
// Length takes the file size: for 10 it is head + 10 + tail.
TEST(MultipartBodyTest, HeadAndTailAreExactlyTheFormBytes) {
  const MultipartBody body = BuildMultipartBody({{"user", "bob"}, {"n", "1"}}, "a.png", "----abc");
  EXPECT_EQ(body.head,
            "------abc\r\n"
            "Content-Disposition: form-data; name=\"user\"\r\n\r\nbob\r\n------abc\r\n"
            "Content-Disposition: form-data; name=\"n\"\r\n\r\n1\r\n------abc\r\n"
            "Content-Disposition: form-data; name=\"fileName\"; filename=\"a.png\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n");
  EXPECT_EQ(body.tail, "\r\n------abc--\r\n");
  EXPECT_EQ(body.Length(10), static_cast<std::int64_t>(body.head.size() + 10 + body.tail.size()));
  EXPECT_EQ(body.ContentType(), "multipart/form-data; boundary=----abc");

  // Without fields the head opens directly with the file part, with no line break or empty part
  // before it.
  const MultipartBody bare = BuildMultipartBody({}, "f", "----1");
  EXPECT_EQ(bare.head,
            "------1\r\nContent-Disposition: form-data; name=\"fileName\"; filename=\"f\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n");
}

// A raw quote would end the name early and a raw line break would start a new header line. They
// become %22, %0D and %0A, in uppercase hex unlike UrlEncode, while the colon and the space stay.
TEST(MultipartBodyTest, QuotesAndLineBreaksInNamesCannotAddHeaders) {
  const MultipartBody body = BuildMultipartBody({{"k\"\r\nX: 1", "v"}}, "a\"b\n.txt", "----1");
  EXPECT_NE(body.head.find("name=\"k%22%0D%0AX: 1\""), std::string::npos) << body.head;
  EXPECT_NE(body.head.find("filename=\"a%22b%0A.txt\""), std::string::npos) << body.head;
}

TEST(MultipartBodyTest, BoundaryIsTicksInLowercaseHex) {
  const std::string boundary = MakeBoundary();
  EXPECT_TRUE(std::regex_match(boundary, std::regex("^----[0-9a-f]+$"))) << boundary;
  // Ticks since year 1 are far beyond those since 1970: 0x8d... in our century.
  EXPECT_GE(boundary.size(), 4u + 15u);
}

// The request line carries the whole URL, and a URL without a path gets "/". A body brings its
// type and its length in bytes, 3 for "a=1"; an empty one brings neither header, even on a POST.
TEST(DirectExchangeTest, RequestBytes) {
  EXPECT_EQ(DirectRequestBytes("https://api.example.org/a/b?x=1", "GET", ""),
            "GET https://api.example.org/a/b?x=1 HTTP/1.1\r\nHost: api.example.org\r\n\r\n");
  EXPECT_EQ(DirectRequestBytes("https://api.example.org/p", "POST", "a=1"),
            "POST https://api.example.org/p HTTP/1.1\r\nHost: api.example.org\r\n"
            "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\nContent-Length: 3\r\n\r\na=1");
  EXPECT_EQ(DirectRequestBytes("https://h:8443", "POST", ""),
            "POST https://h:8443/ HTTP/1.1\r\nHost: h\r\n\r\n");
}

// One row serves both outcomes: the state decides whether the last field is compared with the
// error or with the parsed text.
struct ParseCase {
  const char* name;
  std::string bytes;
  State state;
  int status;
  std::string reasonOrBody;  // the body for 200, the reason word otherwise, the error when failed
};

// Feeds the bytes in pieces of `step`, the last one cut to what is left. The step must be at least
// 1, or the loop would not advance.
DirectResponseParser ParseAll(const std::string& bytes, std::size_t step) {
  DirectResponseParser parser;
  for (std::size_t i = 0; i < bytes.size(); i += step) {
    parser.Feed(bytes.data() + i, std::min(step, bytes.size() - i));
  }
  // Finish stands for the peer closing the connection. It is called only while the parser still
  // waits for input, so a result already reached is checked as Feed left it.
  if (parser.state() == State::Headers || parser.state() == State::Body) parser.Finish();
  return parser;
}

// The outcome must not depend on where a read ends. Bytes past the announced length are dropped,
// so "hello" with length 2 gives "he". For a chunked body the size extension and the trailer are
// skipped, and 5 + 1 bytes join to "hello!".
TEST(DirectResponseParserTest, ResponsesInReadsOfEverySize) {
  const std::string big(5000, 'x');
  const ParseCase cases[] = {
      {"plain", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", State::Done, 200, "hello"},
      {"name in any case, padded value", "HTTP/1.1 200 OK\r\ncontent-length:   5  \r\n\r\nhello", State::Done,
       200, "hello"},
      {"reason's first word", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", State::Done, 404, "Not"},
      {"no reason", "HTTP/1.1 503\r\nContent-Length: 0\r\n\r\n", State::Done, 503, ""},
      {"longer than a read", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + big, State::Done, 200, big},
      {"extra bytes after the body", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", State::Done, 200,
       "he"},
      {"chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n1\r\n!\r\n0\r\nT: 1\r\n\r\n",
       State::Done, 200, "hello!"},
      {"a character split across reads", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n\xe4\xb8\xad!",
       State::Done, 200, "\xe4\xb8\xad!"},
      {"no content length", "HTTP/1.1 200 OK\r\n\r\nhello", State::Failed, -1, "no Content-Length header"},
      {"204 needs none", "HTTP/1.1 204 No Content\r\n\r\n", State::Done, 204, "No"},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", State::Failed, -1,
       "bad Content-Length '-1'"},
      {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", State::Failed, -1,
       "bad Content-Length '99999999999999999999'"},
      {"one-field status line", "HTTP/1.1\r\nContent-Length: 0\r\n\r\n", State::Failed, -1,
       "bad status line 'HTTP/1.1'"},
      {"not a status", "HTTP/1.1 abc OK\r\n\r\n", State::Failed, -1, "bad status code 'abc'"},
      {"closed mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", State::Failed, -1,
       "connection closed after 5 of 10 body bytes"},
      {"closed in the headers", "HTTP/1.1 200 OK\r\nContent-Len", State::Failed, -1,
       "connection closed before the end of the headers"},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", State::Failed, -1,
       "bad chunk size 'zz'"},
  };
  for (const ParseCase& c : cases) {
    // Step 1 splits every line break and multi-byte character, and 3 moves the cuts elsewhere.
    // With 2048 the 5,041-byte response arrives as 2048, 2048 and 945 bytes, and the last step
    // delivers it in one piece.
    for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{2048}, c.bytes.size()}) {
      const DirectResponseParser parser = ParseAll(c.bytes, std::max<std::size_t>(step, 1));
      EXPECT_EQ(parser.state(), c.state) << c.name << " step " << step << ": " << parser.error();
      if (c.state == State::Failed) {
        EXPECT_EQ(parser.error(), c.reasonOrBody) << c.name << " step " << step;
        // Failed rows hold -1 as a placeholder status, so it is not compared.
        continue;
      }
      EXPECT_EQ(parser.status(), c.status) << c.name;
      EXPECT_EQ(c.status == 200 ? parser.body() : parser.reason(), c.reasonOrBody)
          << c.name << " step " << step;
    }
  }
}

TEST(DirectResponseParserTest, HeadersThatNeverEndAreCutAt64KiB) {
  DirectResponseParser parser;
  const std::string line = "X-Filler: " + std::string(1000, 'a') + "\r\n";
  parser.Feed("HTTP/1.1 200 OK\r\n", 17);
  for (int i = 0; i < 100 && parser.state() == State::Headers; ++i) parser.Feed(line.data(), line.size());
  EXPECT_EQ(parser.state(), State::Failed);
  EXPECT_EQ(parser.error(), "header block longer than 65536 bytes");
}

}  // namespace
