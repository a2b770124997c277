// What a picture costs: GetExternalPic takes memory for the picture it reads, whatever size the caller
// named. Measured with a replaced global operator new, in a program of its own so the other file tests
// keep the standard allocator.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "framework/io/file_utils.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

// The replaced operators below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_watching.load(std::memory_order_relaxed)) {
    std::size_t seen = g_largest.load();
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using CorvaneFramework::FileUtils;

TEST(ExternalPicMemory, TakesWhatThePictureNeedsNotWhatTheCallerNamed) {
  corvane_test::TempDir dir("external-pic-memory");
  engine::Texture source(8, 8);
  const auto png = source.EncodeToPng();
  const auto file = dir / "small.png";
  corvane_test::WriteText(file, std::string(png.begin(), png.end()));
  struct Case {
    int width;
    int height;
  };
  for (const Case c : {Case{1, 1}, Case{4096, 4096}, Case{engine::kMaxImageSide, engine::kMaxImageSide}}) {
    g_largest = 0;
    g_watching = true;
    auto sprite = FileUtils::GetExternalPic(file.string(), c.width, c.height);
    g_watching = false;
    ASSERT_EQ(sprite->GetTexture()->Width(), 8);
    // The decoder's own working memory is a few kilobytes; a texture of the named size would be megabytes.
    EXPECT_LT(g_largest.load(), std::size_t{1} << 20) << c.width << "x" << c.height;
  }
}

}  // namespace
