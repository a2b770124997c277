/*
 * Turns the raw bytes of an HTTP/1.1 answer into a status, a reason word and a body, working as a
 * state machine that can be fed reads of any size. Feed collects bytes until the blank line,
 * ParseHeaderBlock then decides how the body is framed, and the rest of the same read goes on to
 * FeedBody or FeedChunked. Everything needed between reads lives in members, so a cut may fall at
 * any byte. Done and Failed are final: later bytes are ignored, and Finish changes neither.
 */
#include "framework/network/web/direct_response_parser.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "framework/core/string_util.h"

namespace CorvaneFramework {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The CR is dropped only at the end, because chunk lines are cut at LF and still carry it.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The size comparison comes first because this form of std::equal reads as many characters from
  // b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A decimal count of at most 18 digits; -1 for anything else (a sign, a gap, letters, nothing).
std::int64_t ParseCount(std::string_view text) {
  // Eighteen digits stay below the 64-bit limit of about 9.2e18, so the loop needs no overflow
  // check.
  if (text.empty() || text.size() > 18) return -1;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::int64_t ParseHexCount(std::string_view text) {
  // Fifteen hex digits are 60 bits, which fit a signed 64-bit value without an overflow check.
  if (text.empty() || text.size() > 15) return -1;
  std::int64_t value = 0;
  for (char c : text) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                  : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

DirectResponseParser::State DirectResponseParser::Fail(std::string why) {
  error_ = std::move(why);
  state_ = State::Failed;
  return state_;
}

DirectResponseParser::State DirectResponseParser::Feed(const char* data, std::size_t size) {
  if (state_ == State::Headers) {
    // Look for the end of the block in the new bytes, starting three back so a CR LF CR LF split across
    // reads is found too.
    const std::size_t searchFrom = head_.size() >= 3 ? head_.size() - 3 : 0;
    head_.append(data, size);
    const std::size_t end = head_.find("\r\n\r\n", searchFrom);
    if (end == std::string::npos) {
      // Checked after each read without a terminator, so a peer that never ends its headers cannot
      // make head_ grow without bound.
      if (head_.size() > kMaxHeaderBytes) return Fail("header block longer than 65536 bytes");
      return state_;
    }
    if (end == 0) return Fail("bad status line ''");
    // The limit counts the terminator too: end 65532 passes and 65533 fails. Checking here as well
    // gives the same verdict whether the block came in one read or many.
    if (end + 4 > kMaxHeaderBytes) return Fail("header block longer than 65536 bytes");
    // Bytes after the blank line already belong to the body, so they are copied out before head_
    // is cut down to the header lines.
    std::string rest = head_.substr(end + 4);
    head_.resize(end);
    if (ParseHeaderBlock() != State::Body) return state_;
    return rest.empty()
               ? state_
               : (chunked_ ? FeedChunked(rest.data(), rest.size()) : FeedBody(rest.data(), rest.size()));
  }
  if (state_ == State::Body) return chunked_ ? FeedChunked(data, size) : FeedBody(data, size);
  return state_;
}

DirectResponseParser::State DirectResponseParser::Finish() {
  // Only the two unfinished states fail here; a response that is already Done keeps its result
  // when the peer closes.
  if (state_ == State::Headers) return Fail("connection closed before the end of the headers");
  if (state_ == State::Body) {
    if (chunked_) return Fail("connection closed inside a chunked body");
    return Fail("connection closed after " + std::to_string(body_.size()) + " of " + std::to_string(length_) +
                " body bytes");
  }
  return state_;
}

DirectResponseParser::State DirectResponseParser::ParseHeaderBlock() {
  std::vector<std::string_view> lines;
  std::string_view block(head_);
  // The block has lost its final CR LF, so the last line ends at block.size() and pos then moves
  // past it, ending the loop. At least one line is pushed, which lines.front() below relies on.
  for (std::size_t pos = 0; pos <= block.size();) {
    std::size_t next = block.find("\r\n", pos);
    if (next == std::string_view::npos) next = block.size();
    lines.push_back(block.substr(pos, next - pos));
    pos = next + 2;
  }
  // Status line: version, code, and the reason's first word when there is one.
  std::vector<std::string_view> fields;
  // Runs of spaces yield no empty fields: "HTTP/1.1 404 Not Found" gives "HTTP/1.1", "404", "Not"
  // and "Found", and reason_ becomes "Not".
  for (std::string_view rest = lines.front(); !rest.empty();) {
    const std::size_t space = rest.find(' ');
    if (space != 0) fields.push_back(rest.substr(0, space));
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  if (fields.size() < 2 || !fields[0].starts_with("HTTP/")) {
    return Fail("bad status line '" + std::string(lines.front()) + "'");
  }
  const std::int64_t code = fields[1].size() == 3 ? ParseCount(fields[1]) : -1;
  // One test covers both cases: ParseCount's -1 for text that is not a number, and numbers such as
  // 099.
  if (code < 100) return Fail("bad status code '" + std::string(fields[1]) + "'");
  status_ = static_cast<int>(code);
  if (fields.size() >= 3) reason_ = std::string(fields[2]);

  bool haveLength = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t colon = lines[i].find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trim(lines[i].substr(0, colon));
    const std::string_view value = Trim(lines[i].substr(colon + 1));
    if (EqualsNoCase(name, "Content-Length")) {
      const std::int64_t length = ParseCount(value);
      // A repeated Content-Length is accepted only with the same value; two different lengths
      // would leave the end of the body ambiguous.
      if (length < 0 || length > kMaxBodyBytes || (haveLength && length != length_)) {
        return Fail("bad Content-Length '" + std::string(value) + "'");
      }
      length_ = length;
      haveLength = true;
    } else if (EqualsNoCase(name, "Transfer-Encoding")) {
      const std::string lower = StringUtil::Lower(std::string(value));
      // Only the last coding in the value counts, so "gzip, chunked" is read as chunked as well.
      chunked_ = lower.size() >= 7 && lower.ends_with("chunked");
    }
  }
  // Chunked framing wins over a Content-Length, whose value is then not used.
  if (chunked_) {
    state_ = State::Body;
    return state_;
  }
  if (!haveLength) {
    // Answers that never carry a body need no length.
    if (status_ < 200 || status_ == 204 || status_ == 304) {
      state_ = State::Done;
      return state_;
    }
    return Fail("no Content-Length header");
  }
  // A zero length must finish here, since no body byte will arrive to make FeedBody do it.
  state_ = length_ == 0 ? State::Done : State::Body;
  return state_;
}

DirectResponseParser::State DirectResponseParser::FeedBody(const char* data, std::size_t size) {
  // body_ never grows past length_, so the subtraction cannot wrap; bytes beyond the announced
  // length are dropped.
  const std::size_t wanted = static_cast<std::size_t>(length_) - body_.size();
  body_.append(data, std::min(size, wanted));
  if (body_.size() == static_cast<std::size_t>(length_)) state_ = State::Done;
  return state_;
}

DirectResponseParser::State DirectResponseParser::FeedChunked(const char* data, std::size_t size) {
  std::size_t i = 0;
  // For "5\r\nhello\r\n0\r\n\r\n" the steps are Size (5), Data (hello), DataEnd (empty line), Size
  // (0), Trailer (empty line), then Done.
  while (i < size && state_ == State::Body) {
    if (chunk_ == Chunk::Data) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::int64_t>(chunkLeft_, size - i));
      body_.append(data + i, take);
      i += take;
      chunkLeft_ -= static_cast<std::int64_t>(take);
      if (chunkLeft_ == 0) chunk_ = Chunk::DataEnd;
      continue;
    }
    // Size lines, the CR LF after each chunk and the trailer lines are read a line at a time.
    const char c = data[i++];
    if (c != '\n') {
      if (line_.size() >= 4096) return Fail("chunk line longer than 4096 bytes");
      // line_ is a member, so a size line split across two reads is completed by the next call.
      line_ += c;
      continue;
    }
    std::string_view line = Trim(line_);
    if (chunk_ == Chunk::Size) {
      const std::size_t semicolon = line.find(';');
      // A chunk extension is cut off: "1a;x=y" gives 26. Without a semicolon, substr takes the
      // whole line.
      const std::int64_t n = ParseHexCount(Trim(line.substr(0, semicolon)));
      if (n < 0) return Fail("bad chunk size '" + std::string(line) + "'");
      // Tested before any of the chunk is stored. The sum cannot overflow, as n is below 2^60 and
      // body_ holds at most kMaxBodyBytes.
      if (static_cast<std::int64_t>(body_.size()) + n > kMaxBodyBytes) return Fail("chunked body too long");
      chunkLeft_ = n;
      chunk_ = n == 0 ? Chunk::Trailer : Chunk::Data;
    } else if (chunk_ == Chunk::DataEnd) {
      if (!line.empty()) return Fail("chunk without its CR LF");
      chunk_ = Chunk::Size;
    } else if (line.empty()) {
      state_ = State::Done;
    }
    // line is a view into line_, so this has to come after its last use.
    line_.clear();
  }
  return state_;
}

}  // namespace CorvaneFramework
