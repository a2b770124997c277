// Web images against the loopback file server: the first load downloads and caches, the second comes from
// the cache file without the network, and failures (a 404, an answer that is not a picture) show nothing
// and cache nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/image_codec.h"
#include "framework/io/file_utils.h"
#include "framework/network/web/web_image.h"
#include "tools/http_server/file_server.h"
#include "tests/framework/ui/widgets_fixture.h"
#include "tests/support/temp_dir.h"

namespace CorvaneFramework::testing {
namespace {

TEST(WebImageHash, NamesCacheFilesByTheFixedUrlHash) {
  struct Case {
    const char* url;
    std::int32_t hash;
  } cases[] = {{"", 371857150}, {"abc", 1099313834}};
  for (const Case& c : cases) EXPECT_EQ(WebImage::UrlHash(c.url), c.hash) << c.url;
  // A negative hash keeps its sign in the file name.
  std::string negative;
  for (int i = 0; i < 100 && negative.empty(); ++i) {
    const std::string url = "http://h/" + std::to_string(i);
    if (WebImage::UrlHash(url) < 0) negative = url;
  }
  ASSERT_FALSE(negative.empty());
  const std::string saved = WebImage::IMGFLAG;
  WebImage::IMGFLAG = "/w/imgCache_";
  EXPECT_EQ(WebImage::CacheFile(negative).rfind("/w/imgCache_-", 0), 0u) << WebImage::CacheFile(negative);
  WebImage::IMGFLAG = saved;
  // Stops at the first U+0000.
  EXPECT_EQ(WebImage::UrlHash(std::string("abc\0def", 7)), 1099313834);
  // Characters beyond the basic plane count as two UTF-16 units.
  EXPECT_NE(WebImage::UrlHash("\xF0\x9F\x98\x80"), WebImage::UrlHash("\xEF\xBF\xBD"));
}

class WebImageTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    std::vector<std::uint8_t> rgba(3 * 2 * 4, 200);
    const auto png = engine::EncodePng(3, 2, rgba);
    std::ofstream(root_.path() / "a.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                   static_cast<std::streamsize>(png.size()));
    std::ofstream(root_.path() / "note.txt") << "not a picture";
    server_ = std::make_unique<corvane::http_server::FileServer>(
        corvane::http_server::FileServerOptions{root_.path(), "", "", {}});
    ASSERT_GT(server_->Start(), 0);
    Eval("web = Engine.SceneObject('Web'):AddComponent(F.WebImage); pic = Engine.SceneObject('Pic'); "
         "img = pic:AddComponent(Test.Image)");
  }
  void TearDown() override {
    for (const char* name : {"a.png", "note.txt", "none.png"}) {
      std::filesystem::remove(WebImage::CacheFile(server_->Base() + "/" + name));
    }
    WidgetsTest::TearDown();
  }
  // Steps until the picture changed or the log shows an error (at most 200 frames).
  void Load(const std::string& name, bool setNative) {
    const int errors = ErrorsWith("[WebImage] load error");
    const auto* before = Obj("Pic").GetComponent<StandInImage>()->sprite.get();
    Eval("web:SetWebTextureByUrl('" + server_->Base() + "/" + name + "', pic, " + (setNative ? "true" : "false") +
         ")");
    for (int i = 0; i < 400; ++i) {
      if (Obj("Pic").GetComponent<StandInImage>()->sprite.get() != before ||
          ErrorsWith("[WebImage] load error") > errors) {
        break;
      }
      Frames();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  corvane_test::TempDir root_;
  std::unique_ptr<corvane::http_server::FileServer> server_;
};

TEST_F(WebImageTest, DownloadsCachesAndShowsTheCachedFileWithoutTheNetwork) {
  const std::string url = server_->Base() + "/a.png";
  const std::string cache = WebImage::CacheFile(url);
  EXPECT_EQ(cache, FileUtils::GetWritePath() + "/imgCache_" + std::to_string(WebImage::UrlHash(url)));
  Load("a.png", true);
  auto* image = Obj("Pic").GetComponent<StandInImage>();
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->size.x, 3);
  EXPECT_EQ(image->sprite->Pivot().x, 0);
  ASSERT_TRUE(std::filesystem::exists(cache));
  EXPECT_EQ(std::filesystem::file_size(cache), std::filesystem::file_size(root_.path() / "a.png"));
  // The server is gone: the second load can only come from the cache.
  server_->Stop();
  image->sprite.reset();
  image->size = {};
  Load("a.png", false);
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->size.x, 0);
  EXPECT_EQ(host_.Log().Count("INFO", "[WebImage] LoadImageLocal start file:///"), 1);
}

TEST_F(WebImageTest, FailuresKeepTheOldPictureAndCacheNothing) {
  Load("a.png", false);
  auto* image = Obj("Pic").GetComponent<StandInImage>();
  const auto shown = image->sprite;
  ASSERT_TRUE(shown);
  for (const char* name : {"none.png", "note.txt"}) {
    Load(name, false);
    EXPECT_EQ(image->sprite, shown) << name;
    EXPECT_FALSE(std::filesystem::exists(WebImage::CacheFile(server_->Base() + "/" + name))) << name;
  }
  EXPECT_EQ(ErrorsWith("[WebImage] load error"), 2);
  Eval("web:SetWebTextureByUrl('http://127.0.0.1:1/x.png', Engine.SceneObject('Bare'), true)");
  EXPECT_EQ(ErrorsWith("[WebImage] no image component"), 1);
}

TEST_F(WebImageTest, ARawTextureImageTakesTheTextureAndItsSize) {
  Eval("raw = Engine.SceneObject('Raw'); raw:AddComponent(Test.RawImage)");
  Eval("web:SetWebTextureByUrl('" + server_->Base() + "/a.png', raw, true)");
  auto* image = Obj("Raw").GetComponent<StandInRawImage>();
  for (int i = 0; i < 400 && !image->texture; ++i) {
    Frames();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(image->texture);
  EXPECT_EQ(image->size.x, 3);
  EXPECT_EQ(image->size.y, 2);
}

TEST_F(WebImageTest, DestroyingTheComponentEndsItsLoads) {
  Eval("web:SetWebTextureByUrl('" + server_->Base() + "/a.png', pic, true); Engine.Object.Destroy(web.sceneObject)");
  // The destruction lands at the end of the next frame. A loopback load can already be back within that
  // frame and show; whatever arrives after it must not reach the image.
  Frames();
  const auto* shown = Obj("Pic").GetComponent<StandInImage>()->sprite.get();
  for (int i = 0; i < 40; ++i) {
    Frames();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(Obj("Pic").GetComponent<StandInImage>()->sprite.get(), shown);
}

}  // namespace
}  // namespace CorvaneFramework::testing
