/*
 * Checks that the framework's path constants derive from the running engine's packaged folder,
 * that the name prefix is the app name plus an underscore, and that the process-wide byte buffer
 * pool can be swapped.
 */
#include "framework/core/app_const.h"

#include <gtest/gtest.h>

#include <string>

#include "boot_fixture.h"
#include "framework/network/socket/shared_byte_buf_pool.h"

namespace CorvaneFramework::testing {
namespace {

using AppConstTest = BootTest;

TEST_F(AppConstTest, PathsFollowTheEngineAndThePrefixesMatchTheStoredSettings) {
  EXPECT_EQ(AppConst::DataPath(), packaged_.string());
  EXPECT_EQ(AppConst::FrameworkRoot(), packaged_.string() + "/CorvaneFramework");
  EXPECT_EQ(AppConst::LuaStaticDataPath(), "Assets/Lua/Data/Excel/");
  EXPECT_STREQ(AppConst::ExtName, AppConst::ABExtName);
  EXPECT_EQ(std::string(AppConst::AppPrefix), std::string(AppConst::AppName) + "_");
}

TEST_F(AppConstTest, TheSharedBufferPoolCanBeReplaced) {
  std::shared_ptr<ByteBufPool> original = AppConst::ByteBufPool();
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(original, GetSharedByteBufPool());
  AppConst::ByteBufPool(nullptr);
  EXPECT_EQ(AppConst::ByteBufPool(), nullptr);
  // The fixture does not restore the pool, so the original goes back here; later tests would
  // otherwise start with null.
  AppConst::ByteBufPool(original);
  EXPECT_EQ(AppConst::ByteBufPool(), original);
}

}  // namespace
}  // namespace CorvaneFramework::testing
