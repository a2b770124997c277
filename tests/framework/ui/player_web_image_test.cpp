// An avatar from a URL in a game played by the real player: the picture served by the loopback server
// shows on a real image of the canvas, and the next run shows it from the cache with the server gone.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image_codec.h"
#include "tests/support/files.h"
#include "tests/support/player_run.h"
#include "tools/http_server/file_server.h"

namespace {

using corvane_test::PlayerRunTest;

// Builds an image on the canvas, asks for the picture and quits with 3 once the image shows it, printing
// the image's size.
std::string AvatarGame(const std::string& url) {
  return R"(
local F = CorvaneFramework
local canvas = Engine.SceneObject.FindWithTag('UICanvas'):GetComponent(Engine.UI.Canvas)
local avatar = Engine.SceneObject('Avatar')
avatar.transform:SetParent(canvas.rect.transform, false)
avatar:AddComponent(Engine.UI.LayoutRect)
local image = avatar:AddComponent(Engine.UI.Image)
local web = Engine.SceneObject('Web'):AddComponent(F.WebImage)
local asked = false
FrameEvents.Update:Add(function()
  if not asked then
    asked = true
    web:SetWebTextureByUrl(')" + url + R"(', avatar, true)
  elseif image.sprite ~= nil then
    local size = avatar:GetComponent(Engine.UI.LayoutRect).size
    print('avatar ' .. size.x .. 'x' .. size.y)
    Engine.Application.Quit(3)
  end
end)
)";
}

TEST_F(PlayerRunTest, AnAvatarFromTheLoopbackServerThenFromTheCache) {
  const auto root = dir_ / "www";
  std::filesystem::create_directories(root);
  std::vector<std::uint8_t> rgba(5 * 4 * 4, 90);
  const auto png = engine::EncodePng(5, 4, rgba);
  std::ofstream(root / "face.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  auto server = std::make_unique<corvane::http_server::FileServer>(
      corvane::http_server::FileServerOptions{root, "", "", {}});
  ASSERT_GT(server->Start(), 0);
  Write("Main.lua", AvatarGame(server->Base() + "/face.png"));
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  // Real time passes while the download runs: the game waits for it frame by frame.
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 2000000"), 3) << PlayerErr() << GameLog();
  EXPECT_NE(PlayerErr().find("avatar 5x4"), std::string::npos) << PlayerErr();
  server->Stop();
  EXPECT_EQ(Play("--fixed-dt 0.016 --frames 2000000"), 3) << PlayerErr() << GameLog();
  EXPECT_NE(PlayerErr().find("avatar"), std::string::npos) << PlayerErr();
  EXPECT_NE(GameLog().find("[WebImage] LoadImageLocal start"), std::string::npos) << GameLog();
}

}  // namespace
