#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace CorvaneFramework {

class ByteBuf;
using ByteArray = std::vector<uint8_t>;
// Storage is shared so that a wrapped buffer writes into its caller's array and a grown buffer can hand its
// old array to whoever still reads it.
using ByteArrayPtr = std::shared_ptr<ByteArray>;
using ByteBufPtr = std::shared_ptr<ByteBuf>;

// Growable byte buffer with separate reader and writer indexes, big-endian values and a reference count
// that hands the buffer back to its pool at zero. Used by one thread at a time.
//
// Error kinds: std::invalid_argument (bad sizes), std::out_of_range (growth past the maximum, and any read,
// write or copy outside the storage), std::runtime_error (writes into a released buffer).
class ByteBuf : public std::enable_shared_from_this<ByteBuf> {
 public:
  static constexpr int32_t kMaxCapacity = 2147483647;

  ByteBuf();
  ByteBuf(int32_t capacity, int32_t maxCapacity);
  ByteBuf(const ByteBuf&) = delete;
  ByteBuf& operator=(const ByteBuf&) = delete;

  static ByteBufPtr WrapBytes(ByteArrayPtr bytes);
  static ByteBufPtr WrapBytes(ByteArrayPtr bytes, int32_t offset, int32_t len);

  // Publicly settable without checks; every access through them is checked against the storage instead.
  int32_t ReaderIndex = 0;
  int32_t WriterIndex = 0;
  // Set by the pool that owns the buffer; called with the buffer when its count drops to zero.
  std::function<void(const ByteBufPtr&)> Deallocate;

  const ByteArrayPtr& Data() const { return m_data; }
  int32_t Capacity() const { return static_cast<int32_t>(m_data->size()); }
  int32_t MaxCapacity() const { return m_maxCapacity; }
  int32_t ReferenceCount() const { return m_referenceCount; }
  int32_t ReadableBytes() const;
  int32_t WritableBytes() const;
  // The readable bytes as a view; throws std::out_of_range when the indexes stand outside the storage.
  std::span<const uint8_t> Readable() const;

  void WriteByte(int32_t value);
  void WriteBool(bool value);
  void WriteInt(int32_t value);
  void WriteLong(int64_t value);
  void WriteFloat(float value);
  void WriteDouble(double value);
  void WriteBytes(std::span<const uint8_t> src);
  void WriteBytes(std::span<const uint8_t> src, int32_t srcIndex, int32_t len);
  void WriteBytes(const ByteBuf& buff);
  void WriteBytes(const ByteBuf& buff, int32_t srcIndex, int32_t len);
  void WriteEmpty(int32_t len);

  uint8_t ReadByte();
  uint8_t GetByte() const;
  bool ReadBool();
  bool GetBool() const;
  int32_t ReadInt();
  int32_t GetInt() const;
  int64_t ReadLong();
  int64_t GetLong() const;
  float ReadFloat();
  float GetFloat() const;
  double ReadDouble();
  double GetDouble() const;
  void ReadBytes(std::span<uint8_t> dest);
  void GetBytes(std::span<uint8_t> dest) const;
  void ReadBytes(std::span<uint8_t> dest, int32_t dstIndex, int32_t len);
  void GetBytes(std::span<uint8_t> dest, int32_t dstIndex, int32_t len) const;
  // Fills exactly dest's writable bytes; dest does not grow.
  void ReadBytes(ByteBuf& dest);
  // Grows dest as needed; the form the frame decoders use.
  void ReadBytes(ByteBuf& dest, int32_t len);
  // A new unpooled buffer holding the next len bytes.
  ByteBufPtr ReadBytes(int32_t len);

  void SkipBytes(int32_t len);
  void Retain();
  void Release();
  void EnsureWritable(int32_t minWritableBytes);

 protected:
  void EnsureAccessible() const;

 private:
  friend class ByteBufPool;
  struct WrapTag {};
  ByteBuf(WrapTag, ByteArrayPtr bytes);

  int32_t CalculateNewCapacity(int64_t minNewCapacity) const;
  void AdjustCapacity(int32_t newCapacity);
  // Start of a checked access of count bytes at index of the storage.
  uint8_t* At(int64_t index, int64_t count) const;
  uint64_t Load(int width) const;
  void Store(int width, uint64_t value);

  ByteArrayPtr m_data;
  int32_t m_maxCapacity;
  int32_t m_referenceCount = 1;
  // The pool whose idle queue holds this buffer right now; guarded by that pool's lock.
  const void* m_idleIn = nullptr;
};

}  // namespace CorvaneFramework
