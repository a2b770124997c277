#include "engine/host/host.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/engine.h"
#include "engine/host/host_stand_in.h"
#include "tests/engine/core/test_support.h"
#include "tests/support/temp_dir.h"

namespace engine::host {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

class HostTest : public ::testing::Test {
 protected:
  // The files are written before the engine is made, so they are in place from its first lookup
  // on.
  HostTest() {
    fs::create_directories(dir / "packaged" / "sub");
    std::ofstream(dir / "packaged" / "sub" / "a.txt") << "packaged text";
    // The length is passed because the data begins with a zero byte, which would otherwise end the
    // string at once. Binary mode keeps the bytes from being translated.
    std::ofstream(dir / "plain.bin", std::ios::binary) << std::string("\x00\x01\xff", 3);
    EngineConfig config;
    config.paths = {dir / "packaged", dir / "packaged", dir};
    config.persistentSettings = false;
    engine = std::make_unique<Engine>(config);
    // The callback writes to a member of this fixture, so the engine must not outlive it.
    engine->GetConsole().Subscribe([this](const ConsoleMessage& m) { messages.push_back(m.text); });
  }
  // Ends the engine first, while the message list its console callback fills and the temporary
  // directory are still there.
  ~HostTest() override { engine.reset(); }
  // Must stay declared above the path below, which is initialised from it. Members are built in
  // the order of their declaration.
  corvane_test::TempDir temp_{"engine-host"};
  fs::path dir = temp_.path();
  std::vector<std::string> messages;
  std::unique_ptr<Engine> engine;
};

TEST_F(HostTest, StandInReadsPackagedAndOrdinaryFiles) {
  HostActivity& a = GetHost(*engine).Activity();
  struct Case {
    std::string path;
    bool exists;
  } cases[] = {
      {"sub/a.txt", true}, {(dir / "plain.bin").string(), true}, {"sub/none.txt", false}, {"", false}};
  // Covers a path relative to the packaged folder, an absolute path outside it, a name that does
  // not exist and an empty path.
  for (const Case& c : cases) {
    EXPECT_EQ(a.CallBool("isFileExists", {c.path}), c.exists) << c.path;
    // A file that cannot be found gives the null value, not an empty text, so a caller can tell it
    // from an empty file.
    EXPECT_EQ(std::holds_alternative<std::monostate>(a.Call("getFileText", {c.path})), !c.exists) << c.path;
  }
  EXPECT_EQ(a.CallString("getFileText", {std::string("sub/a.txt")}), "packaged text");
  // The zero byte in front and the 0xff at the end show that the content comes back as raw bytes,
  // neither cut short nor decoded as text.
  EXPECT_EQ(a.CallBytes("getFileContent", {(dir / "plain.bin").string()}), (Bytes{0x00, 0x01, 0xff}));
  // A directory is not a file.
  EXPECT_FALSE(a.CallBool("isFileExists", {std::string("sub")}));
}

TEST_F(HostTest, StandInAnswersWhatWasConfiguredAndRecordsCalls) {
  HostStandIn* s = GetHost(*engine).StandIn();
  ASSERT_NE(s, nullptr);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the configuration is read from it.
  std::ofstream(dir / "host.json") << R"({"answers": {"getDeviceId": "dev-1", "getBatteryLevel": 80,
    "isRooted": false, "getExtra": {"k": 1}}})";
  s->LoadConfig(dir / "host.json");
  // A handler computes its answer from the arguments, where a configured answer is fixed.
  s->SetHandler("echo",
                [](const std::vector<HostValue>& args) { return args.empty() ? HostValue() : args[0]; });
  EXPECT_EQ(s->CallString("getDeviceId"), "dev-1");
  EXPECT_EQ(s->CallInt("getBatteryLevel"), 80);
  // The fallback is true, so false can only have come from the configuration.
  EXPECT_TRUE(s->CallBool("isRooted", {}, true) == false);
  // An object given as an answer arrives as compact JSON text: the space after the colon in the
  // file is gone.
  EXPECT_EQ(s->CallString("getExtra"), R"({"k":1})");
  EXPECT_EQ(s->CallString("echo", {std::string("hi")}), "hi");
  EXPECT_EQ(s->CallString("unknownMethod", {}, "fallback"), "fallback");
  auto calls = s->Calls();
  // All six calls above are recorded in order, including the one that had no answer and fell back.
  // That puts echo at index 4.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[4].method, "echo");
  EXPECT_EQ(std::get<std::string>(calls[4].args[0]), "hi");
}

// Three ways to fail: no such file, a top level that is not an object, and answers that are not an
// object.
TEST_F(HostTest, BadConfigurationIsRefusedWithAReason) {
  HostStandIn* s = GetHost(*engine).StandIn();
  std::ofstream(dir / "list.json") << "[]";
  std::ofstream(dir / "answers.json") << R"({"answers": 3})";
  EXPECT_THROW(s->LoadConfig(dir / "missing.json"), std::runtime_error);
  EXPECT_THROW(s->LoadConfig(dir / "list.json"), std::runtime_error);
  EXPECT_THROW(s->LoadConfig(dir / "answers.json"), std::runtime_error);
}

TEST_F(HostTest, MessagesPostedFromAnotherThreadArriveAtTheNextFrame) {
  SceneObject* gm = SceneObject::Create("GameManager");
  // Marks the receiver to survive a change of scene.
  SceneObject::KeepAcrossScenes(gm);
  auto* receiver = gm->AddComponent<engine::testing::MessageTaker>();
  Host& host = GetHost(*engine);
  std::thread sender([&] {
    host.PostMessage("GameManager", "HandleNativeMessage", R"({"action":"pause"})");
    host.PostMessage("GameManager", "HandleNativeMessage", R"({"action":"resume"})");
  });
  // Joining first means both messages are certainly posted when the list is checked. An empty list
  // then shows that posting only queues, and that delivery waits for the frame.
  sender.join();
  EXPECT_TRUE(receiver->got.empty());
  engine->GetLoop().Step(0.02f);
  // Both messages arrive in the one frame, in the order they were posted.
  EXPECT_THAT(receiver->got, ElementsAre(R"({"action":"pause"})", R"({"action":"resume"})"));
}

TEST_F(HostTest, ConfiguredMessagesAndChangesHappenAtTheStartOfTheirFrame) {
  SceneObject* gm = SceneObject::Create("GameManager");
  auto* receiver = gm->AddComponent<engine::testing::MessageTaker>();
  // The messages are deliberately out of frame order. Those for frame 3 name no object or method
  // and still reach the same receiver through defaults, and they keep their order in the file
  // among themselves.
  std::ofstream(dir / "host.json") << R"({
    "answers": {"getNetworkName": "wifi", "getAstId": null},
    "reachability": "carrier",
    "messages": [{"frame": 3, "text": "third"}, {"frame": 2, "object": "GameManager",
                  "method": "HandleNativeMessage", "text": "second"}, {"frame": 3, "text": "third again"}],
    "changes": [{"frame": 2, "answers": {"getNetworkName": "4g", "getDeviceId": "dev-9"}}]
  })";
  Host& host = GetHost(*engine);
  host.LoadConfig(dir / "host.json");
  EXPECT_EQ(host.GetReachability(), Reachability::kCarrier);
  HostActivity& a = host.Activity();
  EXPECT_EQ(a.CallText("getNetworkName"), "wifi");
  // A null answer stays null; the string convenience still gives its fallback.
  EXPECT_EQ(a.CallText("getAstId"), std::nullopt);
  EXPECT_EQ(a.CallString("getAstId", {}, "fallback"), "fallback");
  engine->GetLoop().Step(0.02f);  // frame 1
  EXPECT_TRUE(receiver->got.empty());
  // This answer is added by the change at frame 2, so until then the call gives null.
  EXPECT_EQ(a.CallText("getDeviceId"), std::nullopt);
  engine->GetLoop().Step(0.02f);  // frame 2
  EXPECT_THAT(receiver->got, ElementsAre("second"));
  // The change replaces an answer that was already configured and adds a new one in the same step.
  EXPECT_EQ(a.CallText("getNetworkName"), "4g");
  EXPECT_EQ(a.CallText("getDeviceId"), "dev-9");
  engine->GetLoop().Step(0.02f);  // frame 3
  EXPECT_THAT(receiver->got, ElementsAre("second", "third", "third again"));
}

// A configuration is taken whole or not at all. The last case shows it best: its reachability is
// valid, but the bad changes beside it must keep that from being applied.
TEST_F(HostTest, BadHostConfigurationsChangeNothing) {
  const char* bad[] = {
      R"({"reachability": "wired"})",
      R"({"reachability": 1})",
      R"({"messages": {"frame": 1}})",
      R"({"messages": [{"text": "no frame"}]})",
      R"({"messages": [{"frame": -1, "text": "x"}]})",
      R"({"messages": [{"frame": 1}]})",
      R"({"messages": [{"frame": 1, "text": 5}]})",
      R"({"changes": [{"frame": 1}]})",
      R"({"changes": [{"frame": 1, "answers": [1]}], "reachability": "none"})",
  };
  SceneObject* gm = SceneObject::Create("GameManager");
  auto* receiver = gm->AddComponent<engine::testing::MessageTaker>();
  Host& host = GetHost(*engine);
  for (const char* text : bad) {
    // The same file is rewritten for each case, so its previous text has to be cut off first.
    std::ofstream(dir / "bad.json", std::ios::trunc) << text;
    EXPECT_THROW(host.LoadConfig(dir / "bad.json"), std::runtime_error) << text;
  }
  // Most of the refused entries name frame 1, so this step is where a message that had slipped
  // through would be delivered.
  engine->GetLoop().Step(0.02f);
  EXPECT_TRUE(receiver->got.empty());
  // This is the value the host had before any configuration was loaded.
  EXPECT_EQ(host.GetReachability(), Reachability::kLocalNetwork);
}

TEST_F(HostTest, MissingObjectOrReceiverIsAWarning) {
  Host& host = GetHost(*engine);
  // Delivery is direct here, without the queue, so the result and the warning are there without a
  // step.
  EXPECT_FALSE(host.DeliverMessage("Nobody", "HandleNativeMessage", "{}"));
  SceneObject::Create("Plain");
  EXPECT_FALSE(host.DeliverMessage("Plain", "HandleNativeMessage", "{}"));
  // Each failure gives one message, and the texts tell an unknown object from an object with no
  // component to take the call.
  EXPECT_THAT(messages,
              ElementsAre("SendMessage failed for 'Nobody': no active scene object of that name",
                          "SendMessage failed for 'Plain': no component takes 'HandleNativeMessage'"));
}

class FixedHost : public HostActivity {
 public:
  HostValue Call(std::string_view method, const std::vector<HostValue>&) override {
    return std::string("fixed:") + std::string(method);
  }
};

TEST_F(HostTest, AnotherActivityCanBeInstalled) {
  Host& host = GetHost(*engine);
  host.SetActivity(std::make_unique<FixedHost>());
  EXPECT_EQ(host.StandIn(), nullptr);
  // CallString is inherited and gets its answer through the overridden Call, so an activity needs
  // to supply just that one method.
  EXPECT_EQ(host.Activity().CallString("getNetworkName"), "fixed:getNetworkName");
  host.SetActivity(nullptr);  // back to the stand-in
  EXPECT_NE(host.StandIn(), nullptr);
}

}  // namespace
}  // namespace engine::host
