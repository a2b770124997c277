/*
 * Tests how request frames are built and response frames decoded in two formats, Cluster and
 * Standard, together with the pooled buffers behind them. Requests are compared with hand-built
 * bytes; responses are fed from a receive buffer, or from a binary reader, that already stands
 * past the length field. The fixture swaps in a pool of its own that tracks each buffer it makes,
 * so a test also fails when a buffer is not given back. Decompression and printing are checked
 * through captured log lines.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/binary_reader.h"
#include "framework/network/socket/byte_buf_pool.h"
#include "framework/network/socket/cluster_request.h"
#include "framework/network/socket/cluster_response.h"
#include "framework/network/socket/shared_byte_buf_pool.h"
#include "framework/network/socket/standard_request.h"
#include "framework/network/socket/standard_response.h"
#include "framework/network/socket/zlib_inflate.h"
#include "tests/framework/network/socket/frame_bytes.h"
#include "tests/framework/network/socket/log_capture.h"
#include "tests/support/error_message.h"

namespace {

using namespace CorvaneFramework;
using namespace CorvaneFramework::Network;
using corvane_test::Bytes;
using corvane_test::ResponseFrame;
using corvane_test::Slot;

Bytes FrameOf(const FrameRequest& request) {
  auto frame = request.Frame();
  return {frame.begin(), frame.end()};
}

// A receive buffer holding the given bytes, with its reader index past the first frame's length field.
ByteBufPtr ReceiveBuffer(const Bytes& bytes) {
  auto buffer = std::make_shared<ByteBuf>(0, ByteBuf::kMaxCapacity);
  buffer->WriteBytes(bytes);
  // The value is dropped because the tests pass the data length to Initialize themselves. What
  // matters is that the reader index now stands at 4.
  buffer->ReadInt();
  return buffer;
}

Bytes Compressed(const std::string& text) {
  // compress needs room for the worst case and then writes the real length back into size, so the
  // vector is cut down afterwards.
  uLongf size = compressBound(text.size());
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
  out.resize(size);
  return out;
}

using corvane_test::MessageOf;

// Every test leaves the shared pool as it found it: one pool of its own, checked for leaks at the end.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shared pool belongs to the whole process, so the previous one is kept here for TearDown
    // to put back.
    m_original = GetSharedByteBufPool();
    m_pool = std::make_shared<ByteBufPool>(
        [this] {
          auto buffer = std::make_shared<ByteBuf>(4096, ByteBuf::kMaxCapacity);
          // Held weakly, so that the record does not keep a buffer alive after the pool has let it
          // go.
          m_made.push_back(buffer);
          return buffer;
        },
        0, 100);
    SetSharedByteBufPool(m_pool);
  }
  // Requests and responses local to a test body are already destroyed here, so a buffer still
  // outstanding is a real leak.
  void TearDown() override {
    EXPECT_EQ(Outstanding(), 0) << "a pooled buffer was not given back";
    SetSharedByteBufPool(m_original);
  }

  // Pooled buffers somebody holds right now (the pool frees a large one instead of keeping it idle).
  int Outstanding() const {
    int alive = 0;
    for (const auto& made : m_made) alive += made.expired() ? 0 : 1;
    // Idle buffers in the pool are alive too, so they are subtracted: with two made and one idle,
    // one is in use.
    return alive - m_pool->Count();
  }

  std::shared_ptr<ByteBufPool> m_pool;
  std::vector<std::weak_ptr<ByteBuf>> m_made;

 private:
  std::shared_ptr<ByteBufPool> m_original;
};

TEST_F(FrameTest, ClusterRequestLaysOutRoutingCommandIdAndContent) {
  Cluster::Request request;
  // Before Initialize a request has no id and owns no buffer.
  EXPECT_EQ(request.RequestId(), -1);
  EXPECT_EQ(request.Length(), 0);
  EXPECT_EQ(request.GetBuffer(), nullptr);

  request.Initialize(2, 7, "login", "{}");
  Bytes expected = {0, 0, 0, 0x2F, 1, 0, 0, 0, 2, 0, 0, 0, 7};
  corvane_test::PutText(expected, "login");
  expected.resize(expected.size() + 27, 0);
  // The id is taken from the request and not written as a constant, because other tests in the
  // same process advance the counter too.
  corvane_test::PutInt(expected, request.RequestId());
  corvane_test::PutText(expected, "{}");
  EXPECT_EQ(FrameOf(request), expected);
  EXPECT_EQ(request.GetRequestId(), request.RequestId());
  EXPECT_EQ(request.GetCommand(), "login");
  // The storage is handed out whole; only its first Length() bytes are the frame.
  ASSERT_TRUE(request.GetBuffer());
  // 4096 is the size the fixture's factory gives each buffer, far more than the 51 bytes of this
  // frame.
  EXPECT_EQ(request.GetBuffer()->size(), 4096u);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), request.GetBuffer()->begin()));
}

TEST_F(FrameTest, CommandsAreCutTo32BytesButKeptWhole) {
  const std::string forty(40, 'c');
  Cluster::Request cluster;
  cluster.Initialize(0, 0, forty, "");
  // 4 length bytes, 1 marker, 8 routing bytes, a 32-byte slot and a 4-byte id add up to 49.
  EXPECT_EQ(cluster.Length(), 49);  // L = 45 with an empty content
  EXPECT_EQ(FrameOf(cluster)[3], 45);
  EXPECT_EQ(cluster.Command(), forty);
  const Bytes frame = FrameOf(cluster);
  // The slot begins after length, marker and two routing numbers, at 4 + 1 + 8 = 13, and ends at
  // 45. Only the frame is cut; Command() still returns all 40 characters.
  EXPECT_EQ(Bytes(frame.begin() + 13, frame.begin() + 45), Bytes(32, 'c'));

  // A multi-byte character across the 32nd byte is cut.
  const std::string accented = std::string(31, 'a') + "\xC3\xA9";
  Standard::Request standard;
  standard.Initialize(accented, "x");
  const Bytes cut = FrameOf(standard);
  EXPECT_EQ(cut.size(), 41u);
  // The text has 33 bytes, so the slot's last byte holds the first half of the character and the
  // second half is dropped.
  EXPECT_EQ(cut[4 + 31], 0xC3);
  // The id starts at 4 + 32, and its lowest byte is the fourth.
  EXPECT_EQ(cut[4 + 32 + 3], static_cast<uint8_t>(standard.RequestId()));
  EXPECT_EQ(standard.Command(), accented);
}

TEST_F(FrameTest, RequestIdsFollowEachOtherPerFormat) {
  Cluster::Request a, b;
  Standard::Request s;
  a.Initialize(1, 1, "a", "");
  s.Initialize("s", "");
  b.Initialize(1, 1, "b", "");
  // The Standard request initialised between the two must not use up a Cluster id.
  EXPECT_EQ(b.RequestId(), a.RequestId() + 1);
}

TEST_F(FrameTest, UnsupportedInitialisersAreRefused) {
  Cluster::Request cluster;
  Standard::Request standard;
  EXPECT_EQ(MessageOf<std::runtime_error>([&] { cluster.Initialize("c", "x"); }), "unsupport init method");
  EXPECT_EQ(MessageOf<std::runtime_error>([&] { cluster.Initialize("c", ByteArray{1}); }),
            "unsupport init method");
  EXPECT_EQ(MessageOf<std::runtime_error>([&] { standard.Initialize("c", ByteArray{1}); }),
            "unsupport init method");
  EXPECT_EQ(MessageOf<std::runtime_error>([&] { standard.Initialize(1, 2, "c", "x"); }),
            "unsupport init method");
  // A refused call leaves the request as it was, with no frame.
  EXPECT_EQ(cluster.Length(), 0);
}

TEST_F(FrameTest, RequestResetGivesTheFrameBufferBackOnce) {
  Cluster::Request request;
  request.Initialize(1, 2, "cmd", "content");
  EXPECT_EQ(m_pool->Count(), 0);
  request.Initialize(1, 2, "cmd", "again");  // the first frame's buffer goes back, not lost
  // One idle buffer means that the second frame was built in a new buffer before the first went
  // back; in the other order the same buffer would be reused and the count would be 0.
  EXPECT_EQ(m_pool->Count(), 1);
  request.Reset();
  EXPECT_EQ(m_pool->Count(), 2);
  EXPECT_EQ(request.RequestId(), -1);
  EXPECT_EQ(request.Command(), "");
  EXPECT_EQ(request.Length(), 0);
  request.Destroy();
  // Destroy after Reset has nothing left to return. Giving the buffer back twice would let two
  // owners share it.
  EXPECT_EQ(m_pool->Count(), 2);
  {
    Standard::Request dropped;
    dropped.Initialize("x", "y");
  }
  EXPECT_EQ(m_pool->Count(), 2);  // the one taken by `dropped` came back when it went away
}

// This round trip works for the Standard format because its requests and responses share one
// layout. A Cluster request carries routing numbers that a Cluster response does not have.
TEST_F(FrameTest, StandardRequestFramesReadBackAsStandardResponses) {
  Standard::Request request;
  request.Initialize("echo", "payload \xE4\xBD\xA0");
  ByteBufPtr receive = ReceiveBuffer(FrameOf(request));
  Standard::Response response;
  // The data length leaves out the four bytes of the length field, which the receive buffer has
  // already passed.
  response.Initialize(*receive, request.Length() - 4);
  EXPECT_EQ(response.Command(), "echo");
  EXPECT_EQ(response.RequestId(), request.RequestId());
  EXPECT_EQ(response.GetContent(), "payload \xE4\xBD\xA0");
  EXPECT_EQ(receive->ReadableBytes(), 0);
}

TEST_F(FrameTest, ResponsesDecodeCommandIdAndContentFromTheReceiveBuffer) {
  struct Case {
    const char* name;
    bool cluster;
    Bytes slot;
    std::string content;
    std::string command;
  };
  // The name sits in the middle of its slot, so zeros must be trimmed in front as well as behind.
  Bytes padded = Slot("");
  padded[3] = 'p';
  padded[4] = 'i';
  Bytes bad = Slot("ab");
  // 0xC3 opens a two-byte character but 0x28 cannot continue it. The decoder puts U+FFFD in place
  // of the first byte and keeps the second as an ordinary parenthesis.
  bad[2] = 0xC3;
  bad[3] = 0x28;
  const Case cases[] = {
      {"pong", true, Slot("pong"), "{\"a\":1}", "pong"},
      {"empty content (L=37)", true, Slot("x"), "", "x"},
      {"zeros on both sides", true, padded, "c", "pi"},
      {"ill-formed UTF-8", true, bad, "", "ab\xEF\xBF\xBD("},
      {"full slot", true, Bytes(32, 'z'), "q", std::string(32, 'z')},
      {"standard", false, Slot("pong"), "{}", "pong"},
      {"standard empty (L=36)", false, Slot("y"), "", "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = ResponseFrame(c.cluster, c.slot, 77, Bytes(c.content.begin(), c.content.end()));
    const int32_t dataLen = static_cast<int32_t>(bytes.size()) - 4;
    bytes.push_back(0xEE);  // the start of the next frame stays unread
    ByteBufPtr receive = ReceiveBuffer(bytes);
    std::unique_ptr<FrameResponse> response;
    if (c.cluster) {
      response = std::make_unique<Cluster::Response>();
    } else {
      response = std::make_unique<Standard::Response>();
    }
    response->Initialize(*receive, dataLen);
    EXPECT_EQ(response->GetCommand(), c.command);
    EXPECT_EQ(response->GetRequestId(), 77);
    EXPECT_EQ(response->GetContent(), c.content);
    // The GetContent call above returns the text without filling this optional.
    EXPECT_FALSE(response->Content().has_value());
    EXPECT_EQ(receive->ReadableBytes(), 1);
    EXPECT_EQ(receive->GetByte(), 0xEE);
    // Decoding the text does not consume the content buffer, so all its bytes are still readable.
    EXPECT_EQ(response->ContentBuffer()->ReadableBytes(), static_cast<int32_t>(c.content.size()));
  }
}

TEST_F(FrameTest, ShortOrOverlongFramesFailBeforeReadingAnything) {
  // Filled with a good frame first, so that each failure below can be shown to leave the command
  // and content untouched.
  Cluster::Response response;
  const Bytes good = ResponseFrame(true, Slot("keep"), 5, {'k'});
  ByteBufPtr first = ReceiveBuffer(good);
  response.Initialize(*first, static_cast<int32_t>(good.size()) - 4);

  struct Case {
    int32_t frameBytes;  // bytes after the length field actually present
    int32_t dataLen;
    const char* message;
  };
  // The Cluster header is 1 + 32 + 4 = 37 bytes. The first three rows fall short of it, the third
  // with a negative length; the last has a long enough length, but it claims one byte more than
  // the buffer holds.
  const Case cases[] = {
      {36, 36, "decode failed for 'Cluster.Response': frame of 36 bytes is shorter than its 37-byte header"},
      {0, 0, "decode failed for 'Cluster.Response': frame of 0 bytes is shorter than its 37-byte header"},
      {10, -5, "decode failed for 'Cluster.Response': frame of -5 bytes is shorter than its 37-byte header"},
      {40, 41, "decode failed for 'Cluster.Response': frame of 41 bytes but only 40 are there"},
  };
  for (const Case& c : cases) {
    Bytes bytes;
    corvane_test::PutInt(bytes, c.dataLen);
    bytes.resize(4 + c.frameBytes, 0x41);
    ByteBufPtr receive = ReceiveBuffer(bytes);
    EXPECT_EQ(MessageOf<std::out_of_range>([&] { response.Initialize(*receive, c.dataLen); }), c.message);
    // Still just behind the length field, so nothing of the bad frame was consumed.
    EXPECT_EQ(receive->ReaderIndex, 4);
    EXPECT_EQ(response.Command(), "keep");
    EXPECT_EQ(response.GetContent(), "k");
  }
  Standard::Response standard;
  ByteBufPtr receive = ReceiveBuffer(Bytes(4 + 35, 0));
  EXPECT_EQ(MessageOf<std::out_of_range>([&] { standard.Initialize(*receive, 35); }),
            "decode failed for 'Standard.Response': frame of 35 bytes is shorter than its 36-byte header");
}

TEST_F(FrameTest, ReaderPathHonoursTheByteOrderAndWrapsTheContent) {
  for (bool bigEndian : {true, false}) {
    Bytes frame = ResponseFrame(true, Slot("hello"), 0x01020304, {'h', 'i'});
    // In the body the id follows the marker and the slot, at 33 to 36; the 4 skips the length
    // field. Reversing those bytes turns the id into little-endian, and the result must be the
    // same number.
    if (!bigEndian) std::reverse(frame.begin() + 4 + 33, frame.begin() + 4 + 37);
    // The reader gets the body only, without the length field.
    engine::BinaryReader reader(Bytes(frame.begin() + 4, frame.end()), bigEndian);
    Cluster::Response response;
    response.Initialize(reader, static_cast<int32_t>(frame.size()) - 4);
    EXPECT_EQ(response.RequestId(), 0x01020304);
    EXPECT_EQ(response.Command(), "hello");
    EXPECT_EQ(response.GetContent(), "hi");
    EXPECT_FALSE(response.ContentBuffer()->Deallocate);  // wrapped, not pooled
    response.Reset();
    // A wrapped array must not end up in the pool when the response is reset.
    EXPECT_EQ(m_pool->Count(), 0);
  }

  // No copy means no empty array: a frame without content is refused on this path.
  const Bytes empty = ResponseFrame(false, Slot("e"), 1, {});
  engine::BinaryReader reader(Bytes(empty.begin() + 4, empty.end()), true);
  Standard::Response response;
  // The content would start at offset 36 of a 36-byte array, which WrapBytes rejects with this
  // message.
  EXPECT_EQ(MessageOf<std::invalid_argument>([&] { response.Initialize(reader, 36); }), "offset");

  engine::BinaryReader shortReader(Bytes(20, 0), true);
  // 20 bytes are all there but do not fill a header; 40 would fill it but are not there. Neither
  // failure may move the reader.
  EXPECT_THROW(response.Initialize(shortReader, 20), std::out_of_range);
  EXPECT_THROW(response.Initialize(shortReader, 40), std::out_of_range);
  EXPECT_EQ(shortReader.Position(), 0u);
}

TEST_F(FrameTest, UnCompressInflatesOrLogsAndKeepsTheContent) {
  const std::string big(20000, 'w');  // inflates well past one 4096-byte buffer
  struct Case {
    const char* name;
    Bytes content;
    bool ok;
  };
  Bytes truncated = Compressed("hello hello hello");
  // A zlib stream ends in a four-byte checksum, so cutting five bytes also removes the end of the
  // compressed data.
  truncated.resize(truncated.size() - 5);
  Bytes badChecksum = Compressed("checksum");
  // Damages only the checksum: the data itself inflates fully, and the error shows up at the very
  // end.
  badChecksum.back() ^= 0xFF;
  const Case cases[] = {
      {"zlib", Compressed(big), true},
      {"plain text", Bytes{'{', '}'}, false},
      {"ends before finished", truncated, false},
      {"checksum mismatch", badChecksum, false},
      {"empty", Bytes{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    corvane_test::LogCapture log;
    const Bytes frame = ResponseFrame(true, Slot("login"), 9, c.content);
    ByteBufPtr receive = ReceiveBuffer(frame);
    Cluster::Response response;
    response.Initialize(*receive, static_cast<int32_t>(frame.size()) - 4);
    const std::string before = response.GetContent();
    if (c.ok) {
      EXPECT_EQ(response.GetUnCompressContent(), big);
      EXPECT_TRUE(log.Lines().empty());
    } else {
      response.UnCompress();
      EXPECT_EQ(response.GetContent(), before);
      ASSERT_EQ(log.Lines().size(), 1u);
      // Searching backwards from position 0 makes this a prefix test, so the wording of the error
      // after the bar stays open.
      EXPECT_EQ(log.Lines()[0].rfind("ERROR uncompress error, command:login | ", 0), 0u) << log.Lines()[0];
    }
    EXPECT_EQ(Outstanding(), 1);  // only the content: the other buffer of the two went back
  }
}

TEST_F(FrameTest, UnCompressRefusesAStreamThatInflatesPastTheLimit) {
  struct Case {
    const char* name;
    std::size_t limit;
    std::size_t inflated;
    bool ok;
  };
  // The limit is inclusive: 20000 bytes pass and 20001 do not. The last row uses the default limit
  // and zeros, which compress so well that the size of the frame gives no hint of the inflated
  // size.
  const Case cases[] = {
      {"exactly the limit", 20000, 20000, true},
      {"one byte past it", 20000, 20001, false},
      {"a small stream of zeros past the default", Network::kDefaultMaxInflatedSize,
       Network::kDefaultMaxInflatedSize + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Network::SetMaxInflatedSize(c.limit);
    corvane_test::LogCapture log;
    const Bytes frame = ResponseFrame(true, Slot("bomb"), 9, Compressed(std::string(c.inflated, '\0')));
    ByteBufPtr receive = ReceiveBuffer(frame);
    Cluster::Response response;
    response.Initialize(*receive, static_cast<int32_t>(frame.size()) - 4);
    const std::string before = response.GetContent();
    response.UnCompress();
    if (c.ok) {
      EXPECT_EQ(response.GetContent().size(), c.inflated);
      EXPECT_TRUE(log.Lines().empty());
    } else {
      // A refused stream leaves the response with its compressed content, as before the call.
      EXPECT_EQ(response.GetContent(), before);
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_EQ(log.Lines()[0].rfind("ERROR uncompress error, command:bomb | inflated size exceeds", 0), 0u)
          << log.Lines()[0];
    }
    // Whether it worked or not, the response ends up holding one buffer, and the work buffer or
    // the replaced content is back in the pool.
    EXPECT_EQ(Outstanding(), 1);
  }
  // The limit is shared by the process and outlives the response, so later tests need the default
  // back.
  Network::SetMaxInflatedSize(Network::kDefaultMaxInflatedSize);
}

TEST_F(FrameTest, PrintLogsTheResponseInFiveInfoLines) {
  corvane_test::LogCapture log;
  const Bytes frame = ResponseFrame(true, Slot("pong"), 12, {'o', 'k'});
  ByteBufPtr receive = ReceiveBuffer(frame);
  Cluster::Response response;
  response.Initialize(*receive, static_cast<int32_t>(frame.size()) - 4);
  response.Print();
  // Comparing the whole list fixes the order, the level and the number of lines.
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"INFO -------Print Reponse Start-----------------", "INFO requestId:12",
                                      "INFO command:pong", "INFO content:ok",
                                      "INFO -------Print Reponse End-------------------"}));
}

TEST_F(FrameTest, ResponseResetGivesTheContentBufferBack) {
  const Bytes frame = ResponseFrame(false, Slot("a"), 3, {'1', '2'});
  Standard::Response response;
  ByteBufPtr receive = ReceiveBuffer(frame);
  response.Initialize(*receive, static_cast<int32_t>(frame.size()) - 4);
  // Back to just after the length field, so the same frame can be decoded a second time.
  receive->ReaderIndex = 4;
  response.Initialize(*receive, static_cast<int32_t>(frame.size()) - 4);  // the first content goes back
  // The second content took a buffer of its own before the first was returned, which leaves one
  // idle and one in use.
  EXPECT_EQ(m_pool->Count(), 1);
  response.Destroy();
  EXPECT_EQ(m_pool->Count(), 2);
  EXPECT_EQ(response.RequestId(), -1);
  EXPECT_EQ(response.Command(), "");
  // Without a content buffer the text is empty, not an error.
  EXPECT_EQ(response.GetContent(), "");
  EXPECT_EQ(response.ContentBuffer(), nullptr);
}

}  // namespace
