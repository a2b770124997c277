#include "framework/native/native_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot_fixture.h"
#include "engine/host/host.h"
#include "engine/host/host_stand_in.h"
#include "framework/core/manager_name.h"

namespace CorvaneFramework::testing {
namespace {

using NativeManagerTest = BootTest;

TEST_F(NativeManagerTest, OnAndroidCreationTellsTheHostWhereToDeliver) {
  engine_->GetApplication().SetPlatform(engine::Platform::kAndroid);
  engine::host::HostStandIn* standIn = engine::host::GetHost(*engine_).StandIn();
  ASSERT_NE(standIn, nullptr);
  // Drops calls recorded before this point, so the size check below counts just what creation
  // sends.
  standIn->ClearCalls();
  MakeHost();
  auto* native = CorvaneAppFacade::Instance().AddManager<NativeManager>(ManagerName::Native);
  std::vector<engine::host::HostCall> calls = standIn->Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "callNativeMethod");
  ASSERT_EQ(calls[0].args.size(), 1u);
  EXPECT_EQ(
      std::get<std::string>(calls[0].args[0]),
      R"({"action":"init","gameObjectName":"GameManager","functionName":"HandleNativeMessage","host":"example.com"})");
  // Creation already leaves one subscriber, before the test adds its own.
  EXPECT_EQ(native->AppStateSubscriberCount(), 1u);
}

TEST_F(NativeManagerTest, ElsewhereNothingIsCalled) {
  engine::host::HostStandIn* standIn = engine::host::GetHost(*engine_).StandIn();
  standIn->ClearCalls();
  MakeHost();
  CorvaneAppFacade::Instance().AddManager<NativeManager>(ManagerName::Native);
  EXPECT_TRUE(standIn->Calls().empty());
}

TEST_F(NativeManagerTest, AHostThatFailsIsLoggedAndCreationGoesOn) {
  engine_->GetApplication().SetPlatform(engine::Platform::kAndroid);
  // The exception thrown by this handler has to be caught inside creation: the manager still ends
  // up with its one subscriber, and the console holds no message of the exception type.
  engine::host::GetHost(*engine_).StandIn()->SetHandler(
      "callNativeMethod", [](const std::vector<engine::host::HostValue>&) -> engine::host::HostValue {
        throw std::runtime_error("activity gone");
      });
  MakeHost();
  auto* native = CorvaneAppFacade::Instance().AddManager<NativeManager>(ManagerName::Native);
  EXPECT_EQ(native->AppStateSubscriberCount(), 1u);
  EXPECT_EQ(engine_->GetConsole().Count(engine::MessageType::kException), 0u);
}

TEST_F(NativeManagerTest, AppStateSubscribersHearEveryEventInOrder) {
  MakeHost();
  auto* native = CorvaneAppFacade::Instance().AddManager<NativeManager>(ManagerName::Native);
  std::vector<std::string> heard;
  native->SubscribeAppState([&](const std::string& name) { heard.push_back("a:" + name); });
  native->SubscribeAppState([&](const std::string& name) {
    heard.push_back("b:" + name);
    // Subscribing during a raise takes effect for the next one.
    if (heard.size() == 2)
      native->SubscribeAppState([&](const std::string& n) { heard.push_back("c:" + n); });
  });
  native->RaiseAppState("resignActive");
  native->RaiseAppState("enterBackground");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:resignActive", "b:resignActive", "a:enterBackground",
                                             "b:enterBackground", "c:enterBackground"}));
}

}  // namespace
}  // namespace CorvaneFramework::testing
