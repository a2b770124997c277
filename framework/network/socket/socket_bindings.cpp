/*
 * Exposes the byte reader, the pool type and the request and response classes of both frame
 * formats to scripts. RegisterSocketBindings is the way in: it registers the reader, then lets two
 * templates add the members that both formats have in common. Only the Initialize overloads of the
 * requests are written per class, because the two formats list them in a different order. The
 * lambdas in between adapt script values: a null pointer becomes an exception, a negative count a
 * huge size, and a 64-bit integer a double.
 */
#include "framework/network/socket/socket_bindings.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/binder.h"
#include "engine/io/binary_reader.h"
#include "framework/network/socket/byte_buf.h"
#include "framework/network/socket/byte_buf_pool.h"
#include "framework/network/socket/cluster_request.h"
#include "framework/network/socket/cluster_response.h"
#include "framework/network/socket/standard_request.h"
#include "framework/network/socket/standard_response.h"

namespace CorvaneFramework {

namespace {

using Bytes = std::vector<uint8_t>;

// The whole storage, as scripts have always received it; Length tells how much of it is the frame.
template <class Request>
std::optional<std::span<const uint8_t>> BufferOf(const Request& request) {
  // The span owns nothing and this local pointer ends with the call, so the bytes stay readable
  // only while the request keeps its storage.
  ByteArrayPtr storage = request.GetBuffer();
  // A request without storage gives no value at all, which a script can tell apart from an empty
  // buffer.
  if (!storage) return std::nullopt;
  return std::span<const uint8_t>(*storage);
}

// Members that both request classes share, kept in one template so that the two formats offer
// scripts the same names. A request type must have all of them or the template does not compile.
template <class Request>
void RequestMembers(bridge::ClassBuilder<Request>& cls) {
  // The word `template` is required because the type of `cls` depends on Request; without it the
  // compiler would read `<` as a comparison.
  cls.template Constructor<>()
      .Method("Reset", [](Request& r) { r.Reset(); })
      .Method("Destroy", [](Request& r) { r.Destroy(); })
      .Method("GetRequestId", [](const Request& r) { return r.GetRequestId(); })
      .Method("GetCommand", [](const Request& r) { return r.GetCommand(); })
      .Method("GetBuffer", [](const Request& r) { return BufferOf(r); })
      .Property("RequestId", [](const Request& r) { return r.RequestId(); })
      .Property("Command", [](const Request& r) { return r.Command(); })
      .Property("Length", [](const Request& r) { return r.Length(); });
}

// The response counterpart of RequestMembers, which also holds both Initialize overloads, told
// apart by the type of their first argument. GetUnCompressContent and UnCompress take the response
// as non-const, unlike the plain getters, so reading uncompressed content may change the object.
template <class Response>
void ResponseMembers(bridge::ClassBuilder<Response>& cls) {
  cls.template Constructor<>()
      .Method("GetRequestId", [](const Response& r) { return r.GetRequestId(); })
      .Method("GetCommand", [](const Response& r) { return r.GetCommand(); })
      .Method("GetContent", [](const Response& r) { return r.GetContent(); })
      .Method("GetUnCompressContent", [](Response& r) { return r.GetUnCompressContent(); })
      .Method("UnCompress", [](Response& r) { r.UnCompress(); })
      // By pointer: the script's own reader must advance, not a copy of it.
      .Method("Initialize",
              [](Response& r, engine::BinaryReader* reader, int32_t dataLen) {
                // The response takes its source by reference, which cannot be null, so the pointer
                // is tested here and the script gets an exception instead of a crash.
                if (!reader) throw std::invalid_argument("Initialize failed for 'Response': no reader");
                r.Initialize(*reader, dataLen);
              })
      .Method("Initialize",
              [](Response& r, ByteBuf* buff, int32_t dataLen) {
                if (!buff) throw std::invalid_argument("Initialize failed for 'Response': no buffer");
                r.Initialize(*buff, dataLen);
              })
      .Method("Reset", [](Response& r) { r.Reset(); })
      .Method("Destroy", [](Response& r) { r.Destroy(); })
      .Method("Print", [](const Response& r) { r.Print(); })
      .Property("RequestId", [](const Response& r) { return r.RequestId(); })
      .Property("Content", [](const Response& r) { return r.Content(); })
      .Property("Command", [](const Response& r) { return r.Command(); });
}

// A negative count or position from a script is past any end: the reader refuses it as such.
size_t Count(int64_t value) {
  // Every negative gives the same size: -1 and -500 both become SIZE_MAX, while 12 stays 12. A
  // bare cast would not do where size_t has 32 bits, since -4294967295 would be cut down to 1.
  return value < 0 ? SIZE_MAX : static_cast<size_t>(value);
}

// Registers the reader with two factories; the one without a byte order passes false for
// `bigEndian`. Position, length, remaining and the result of ReadInt64 leave as doubles, which
// hold whole numbers exactly up to 2^53. Positions and counts coming in pass through Count first.
void RegisterBinaryReader(bridge::Binder& binder) {
  using engine::BinaryReader;
  binder.Class<BinaryReader>("Engine.IO.BinaryReader")
      .Factory([](Bytes bytes, bool bigEndian) {
        return std::make_shared<BinaryReader>(std::move(bytes), bigEndian);
      })
      .Factory([](Bytes bytes) { return std::make_shared<BinaryReader>(std::move(bytes), false); })
      .Property("bigEndian", &BinaryReader::BigEndian, &BinaryReader::SetBigEndian)
      .Property(
          "position", [](const BinaryReader& r) { return static_cast<double>(r.Position()); },
          [](BinaryReader& r, int64_t position) { r.SetPosition(Count(position)); })
      .Property("length", [](const BinaryReader& r) { return static_cast<double>(r.Length()); })
      .Property("remaining", [](const BinaryReader& r) { return static_cast<double>(r.Remaining()); })
      .Method("ReadByte", &BinaryReader::ReadByte)
      .Method("ReadSByte", &BinaryReader::ReadSByte)
      .Method("ReadBoolean", &BinaryReader::ReadBoolean)
      .Method("ReadInt16", &BinaryReader::ReadInt16)
      .Method("ReadUInt16", &BinaryReader::ReadUInt16)
      .Method("ReadInt32", &BinaryReader::ReadInt32)
      .Method("ReadUInt32", &BinaryReader::ReadUInt32)
      .Method("ReadInt64", [](BinaryReader& r) { return static_cast<double>(r.ReadInt64()); })
      .Method("ReadSingle", &BinaryReader::ReadSingle)
      .Method("ReadDouble", &BinaryReader::ReadDouble)
      .Method("ReadBytes", [](BinaryReader& r, int64_t count) { return r.ReadBytes(Count(count)); });
}

}  // namespace

// Each frame class has a block of its own, since both namespaces call their class Request and the
// alias and `cls` must end before the next one begins.
void RegisterSocketBindings(bridge::Binder& binder) {
  RegisterBinaryReader(binder);
  // Opaque to scripts: known only so that AppConst.ByteBufPool can be read and set back.
  binder.Class<ByteBufPool>("CorvaneFramework.ByteBufPool");

  {
    using Network::Cluster::Request;
    auto cls = binder.Class<Request>("CorvaneFramework.Network.Cluster.Request");
    // Lua strings fit both content forms; the text form comes first so it is the one chosen.
    cls.Method("Initialize",
               [](Request& r, int32_t serverType, int32_t serverId, std::string_view command,
                  std::string_view content) { r.Initialize(serverType, serverId, command, content); })
        .Method("Initialize", [](Request& r, std::string_view command,
                                 std::string_view content) { r.Initialize(command, content); })
        .Method("Initialize", [](Request& r, std::string_view command, const Bytes& content) {
          r.Initialize(command, content);
        });
    // The builder goes in by reference, so these members join the Initialize overloads added above
    // on the same class.
    RequestMembers(cls);
  }
  {
    using Network::Standard::Request;
    auto cls = binder.Class<Request>("CorvaneFramework.Network.Standard.Request");
    // The text form is again added before the byte form, so that a Lua string, which fits both,
    // takes the text one. The form with a server type and id differs by its argument count.
    cls.Method("Initialize", [](Request& r, std::string_view command,
                                std::string_view content) { r.Initialize(command, content); })
        .Method("Initialize", [](Request& r, std::string_view command,
                                 const Bytes& content) { r.Initialize(command, content); })
        .Method("Initialize",
                [](Request& r, int32_t serverType, int32_t serverId, std::string_view command,
                   std::string_view content) { r.Initialize(serverType, serverId, command, content); });
    RequestMembers(cls);
  }
  {
    auto cls = binder.Class<Network::Cluster::Response>("CorvaneFramework.Network.Cluster.Response");
    // Responses need nothing of their own here: the template covers both formats, which differ
    // only in the class that is bound.
    ResponseMembers(cls);
  }
  {
    auto cls = binder.Class<Network::Standard::Response>("CorvaneFramework.Network.Standard.Response");
    ResponseMembers(cls);
  }
}

}  // namespace CorvaneFramework
