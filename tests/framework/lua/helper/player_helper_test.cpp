// The player over a packed game that uses the helper as a game does: after the boot, a number tween
// counts up frame by frame, positions are read without vectors, and shader warm-up leaves its lines in
// game.log in order.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/player_run.h"

namespace {

constexpr const char* kMain = R"lua(
local H = CorvaneFramework.LuaHelper
local seen = {}
local parent = Engine.SceneObject("Parent")
parent.transform.position = Engine.Vector3(10, 0, 0)
local child = Engine.SceneObject("Child")
child.transform:SetParent(parent.transform, false)
H.SetLocalPos(child, 1, 2, 3)
local x, y, z = H.GetPosition(child)
local svc = Engine.Assets.ShaderVariantCollection("Battle", {"A", "B", "C"}, 12)
H.Warmup(svc)
H.Warmup(svc)
H.NumJumpTextSwoop(nil, 0, 1, 1, nil)
H.NumJumpTextSwoop(function(v) seen[#seen + 1] = v end, 0, 100, 1, function()
  local ok = table.concat(seen, ",") == "25,50,75,100" and x == 11 and y == 2 and z == 3
  CorvaneFramework.Log.info("counted " .. table.concat(seen, ","))
  Engine.Application.Quit(ok and 7 or 1)
end, "Linear")
)lua";

class LuaHelperPlayerTest : public corvane_test::PlayerRunTest {};

TEST_F(LuaHelperPlayerTest, ATweenCountsUpAndWarmUpIsLoggedInOrder) {
  Write("Main.lua", kMain);
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  const int code = Play("--fixed-dt 0.25 --frames 200");
  const std::string log = GameLog();
  EXPECT_EQ(code, 7) << log;
  const std::size_t ready = log.find("[svc]Battle准备预热,shader数量:3,变体数量:12");
  const std::size_t done = log.find("[svc]Battle预热成功");
  const std::size_t again = log.find("[svc]Battle已经预热过了");
  ASSERT_NE(ready, std::string::npos) << log;
  ASSERT_NE(done, std::string::npos) << log;
  ASSERT_NE(again, std::string::npos) << log;
  EXPECT_LT(ready, done);
  EXPECT_LT(done, again);
  EXPECT_NE(log.find("counted 25,50,75,100"), std::string::npos) << log;
}

}  // namespace
