#include "framework/network/web/web_image.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/text/utf8.h"
#include "framework/core/async_task.h"
#include "framework/core/multi_thread_manager.h"
#include "framework/io/file_utils.h"
#include "framework/log/log.h"
#include "framework/network/web/curl_transfer.h"
#include "framework/ui/ui_elements.h"

namespace CorvaneFramework {

std::string WebImage::IMGFLAG;

namespace {

constexpr std::string_view kFileScheme = "file:///";

void Perform(const std::string& address, const std::atomic<bool>& cancel, WebImage::Fetch& fetch);

}  // namespace

// The request for one picture, as a background task: the task list closes it at shutdown, which cancels
// the transfer. The routine polls `done`; what the task filled is read only after that.
struct WebImage::Fetch : AsyncTask {
  explicit Fetch(std::string a) : address(std::move(a)) {}
  void Run() override {
    Perform(address, cancel, *this);
    done.store(true, std::memory_order_release);
  }
  void Close() override { cancel.store(true); }

  const std::string address;
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  bool failed = false;
  std::string error;
  std::vector<std::uint8_t> bytes;
};

namespace {

// Runs on the task's thread: the engine's web request for textures, for http(s) and for local files.
void Perform(const std::string& address, const std::atomic<bool>& cancel, WebImage::Fetch& fetch) {
  if (address.rfind(kFileScheme, 0) == 0) {
    std::ifstream in("/" + address.substr(kFileScheme.size()), std::ios::binary);
    if (!in) {
      fetch.failed = true;
      fetch.error = "cannot open the file";
      return;
    }
    fetch.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return;
  }
  EnsureHttpGlobalInit();
  TransferRequest request;
  request.url = address;
  request.timeoutMs = 30000;
  request.cancel = &cancel;
  request.write = [&fetch](const ResponseHead&, const char* data, std::size_t size) {
    fetch.bytes.insert(fetch.bytes.end(), data, data + size);
    return true;
  };
  const TransferResult result = PerformTransfer(request);
  if (!result.Ok()) {
    fetch.failed = true;
    fetch.error = result.ErrorName();
  } else if (result.status < 200 || result.status >= 300) {
    fetch.error = "HTTP/1.1 " + std::to_string(result.status);
  }
}

}  // namespace

std::int32_t WebImage::UrlHash(std::string_view url) {
  std::uint32_t h1 = 5381, h2 = 5381;
  std::size_t index = 0;
  auto add = [&](std::uint32_t unit) {
    if ((index++ & 1) == 0) {
      h1 = (h1 * 33) ^ unit;
    } else {
      h2 = (h2 * 33) ^ unit;
    }
  };
  for (std::size_t pos = 0; pos < url.size();) {
    const char32_t cp = engine::text::DecodeNext(url, pos);
    if (cp == 0) break;
    if (cp >= 0x10000) {
      const std::uint32_t v = static_cast<std::uint32_t>(cp) - 0x10000;
      add(0xD800 + (v >> 10));
      add(0xDC00 + (v & 0x3FF));
    } else {
      add(static_cast<std::uint32_t>(cp));
    }
  }
  return static_cast<std::int32_t>(h1 + h2 * 1566083941u);
}

std::string WebImage::CacheFile(std::string_view url) { return IMGFLAG + std::to_string(UrlHash(url)); }

void WebImage::OnCreate() { IMGFLAG = FileUtils::GetWritePath() + "/imgCache_"; }

void WebImage::SetWebTextureByUrl(const std::string& url, engine::SceneObject* target, bool setNative) {
  engine::Component* element = nullptr;
  if (target) {
    element = dynamic_cast<engine::Component*>(FindSpriteImage(*target));
    if (!element) element = dynamic_cast<engine::Component*>(FindTextureImage(*target));
  }
  if (!element) {
    Log::error("[WebImage] no image component ");
    return;
  }
  if (IMGFLAG.empty()) IMGFLAG = FileUtils::GetWritePath() + "/imgCache_";
  const std::string file = CacheFile(url);
  if (FileUtils::IsFileExists(file)) {
    const std::string address = std::string(kFileScheme) + (file.front() == '/' ? file.substr(1) : file);
    Log::info("[WebImage] LoadImageLocal start " + address);
    StartRoutine(Load(address, {}, element, setNative));
  } else {
    Log::info("[WebImage] LoadImageWeb start " + url);
    StartRoutine(Load(url, url, element, setNative));
  }
}

engine::Routine WebImage::Load(std::string address, std::string saveUrl,
                               engine::Handle<engine::Component> element, bool setNative) {
  auto fetch = std::make_shared<Fetch>(address);
  // The task list keeps the fetch alive while it runs; a routine ended by the object's destruction just
  // stops waiting for it.
  MultiThreadManager::AddAsyncTask(fetch);
  // A plain frame loop: a capturing predicate built inside the co_await expression had its captured
  // reference released twice here (caught by AddressSanitizer).
  while (!fetch->done.load(std::memory_order_acquire)) co_await engine::NextFrame();

  if (fetch->failed || !fetch->error.empty() || fetch->bytes.empty()) {
    Log::error("[WebImage] load error " + fetch->error);
    co_return;
  }
  std::shared_ptr<engine::Texture> texture;
  try {
    texture = engine::Texture::Decode(fetch->bytes, address);
  } catch (const std::exception& e) {
    // Not a picture: nothing is shown and nothing is cached, so the next call asks again.
    Log::error("[WebImage] load error " + std::string(e.what()));
    co_return;
  }
  engine::Component* target = element.Get();
  if (!target) co_return;
  if (auto* image = dynamic_cast<SpriteImageElement*>(target)) {
    image->SetSprite(engine::Sprite::Create(
        texture, {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())}, {0, 0}));
    if (setNative) image->SetNativeSize();
  } else if (auto* raw = dynamic_cast<TextureImageElement*>(target)) {
    raw->SetTexture(texture);
    if (setNative) raw->SetNativeSize();
  }
  if (saveUrl.empty()) co_return;
  const std::string file = CacheFile(saveUrl);
  Log::infoFormat("[WebImage] save image {0}", file);
  // "x": a file that already exists (two loads of one URL overlapped) is left alone.
  std::FILE* out = std::fopen(file.c_str(), "wbx");
  if (!out) {
    Log::error("[WebImage] cannot create " + file);
    co_return;
  }
  const bool ok = std::fwrite(fetch->bytes.data(), 1, fetch->bytes.size(), out) == fetch->bytes.size();
  if (std::fclose(out) != 0 || !ok) {
    std::remove(file.c_str());
    Log::error("[WebImage] cannot write " + file);
  }
}

}  // namespace CorvaneFramework
