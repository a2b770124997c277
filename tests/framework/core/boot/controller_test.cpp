/*
 * Exercises the controller that routes a named message either to a command type or to the views
 * listening for that name. Commands are registered as types and built by the controller for each
 * message, so the test commands report through static counters. Views are registered as objects
 * and write to a log owned by the test. The controller is a single shared object, so names
 * registered in one test have to be removed before the next.
 */
#include "framework/core/controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CorvaneFramework {
namespace {

// Every instance records itself, so a test can tell that each message got a fresh command.
struct CountingCommand : ControllerCommand {
  // Static because the controller builds the commands itself and the test has no instance to ask.
  // SetUp clears both members.
  static inline int constructed = 0;
  static inline std::vector<std::string> executed;
  CountingCommand() { ++constructed; }
  void Execute(IMessage& message) override { executed.push_back(message.Name()); }
};

// Not a command: constructed by the controller, then ignored.
struct NotACommand {
  static inline int constructed = 0;
  NotACommand() { ++constructed; }
};

// The tag tells apart views that write to the same log: "first" hearing "Shown" adds
// "first:Shown". The log must outlive the view, so the tests declare it earlier.
struct RecordingView : IView {
  explicit RecordingView(std::vector<std::string>* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  void OnMessage(IMessage& message) override { log_->push_back(tag_ + ":" + message.Name()); }
  std::vector<std::string>* log_;
  std::string tag_;
};

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CountingCommand::constructed = 0;
    CountingCommand::executed.clear();
    NotACommand::constructed = 0;
  }
  // The controller lives on between tests, so the names used by several of them are removed here
  // whether or not the test registered them. Removing an unregistered name has to be harmless for
  // this to work.
  void TearDown() override {
    for (const char* name : {"A", "B", "Plain", "Ghost"}) controller().RemoveCommand(name);
  }
  static Controller& controller() { return *Controller::Instance(); }
};

TEST_F(ControllerTest, InstanceIsOneObject) {
  EXPECT_EQ(Controller::Instance(), Controller::Instance());
}

TEST_F(ControllerTest, EveryMessageGetsAFreshCommand) {
  controller().RegisterCommand("A", CommandType::Of<CountingCommand>());
  ASSERT_TRUE(controller().HasCommand("A"));
  Message first("A");
  Message second("A");
  controller().ExecuteCommand(first);
  controller().ExecuteCommand(second);
  EXPECT_EQ(CountingCommand::constructed, 2);
  EXPECT_EQ(CountingCommand::executed, (std::vector<std::string>{"A", "A"}));

  controller().RemoveCommand("A");
  EXPECT_FALSE(controller().HasCommand("A"));
  // The message is sent again after the removal; the count staying at 2 shows that no third
  // command was built.
  controller().ExecuteCommand(first);
  EXPECT_EQ(CountingCommand::constructed, 2);
}

// The zero count shows two things: registering a type does not build it, and the replaced type is
// not run beside its successor.
TEST_F(ControllerTest, LaterRegistrationReplacesEarlier) {
  controller().RegisterCommand("B", CommandType::Of<NotACommand>());
  controller().RegisterCommand("B", CommandType::Of<CountingCommand>());
  Message message("B");
  controller().ExecuteCommand(message);
  EXPECT_EQ(NotACommand::constructed, 0);
  EXPECT_EQ(CountingCommand::executed, (std::vector<std::string>{"B"}));
}

// The count of 1 shows that the type is constructed before the controller finds that it cannot be
// executed.
TEST_F(ControllerTest, TypeThatIsNotACommandIsBuiltAndIgnored) {
  controller().RegisterCommand("Plain", CommandType::Of<NotACommand>());
  Message message("Plain");
  controller().ExecuteCommand(message);
  EXPECT_EQ(NotACommand::constructed, 1);
}

TEST_F(ControllerTest, UnknownMessageWithoutViewsDoesNothing) {
  Message message("Ghost");
  EXPECT_NO_THROW(controller().ExecuteCommand(message));
  EXPECT_EQ(CountingCommand::constructed, 0);
}

TEST_F(ControllerTest, ViewsHearTheirNamesInRegistrationOrderWhenNoCommandClaimsIt) {
  std::vector<std::string> log;
  RecordingView first(&log, "first");
  RecordingView second(&log, "second");
  // Here "second" registers before "first", so the log order must come from registration and not
  // from the names. The repeated "Shown" is kept once, and registering it again later neither
  // duplicates it nor moves the view to the back.
  controller().RegisterViewCommand(&second, {"Shown", "Shown", "Other"});
  controller().RegisterViewCommand(&first, {"Shown"});
  controller().RegisterViewCommand(&second, {"Shown"});
  EXPECT_EQ(controller().ViewCommands(&second), (std::vector<std::string>{"Shown", "Other"}));

  Message shown("Shown");
  controller().ExecuteCommand(shown);
  EXPECT_EQ(log, (std::vector<std::string>{"second:Shown", "first:Shown"}));

  // A command under the same name takes the message away from the views.
  log.clear();
  controller().RegisterCommand("Shown", CommandType::Of<CountingCommand>());
  controller().ExecuteCommand(shown);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(CountingCommand::executed, (std::vector<std::string>{"Shown"}));
  // TearDown does not know this name; left registered, it would keep "Shown" messages from the
  // views in later tests.
  controller().RemoveCommand("Shown");
}

TEST_F(ControllerTest, RemovingEveryNameKeepsTheViewRegistered) {
  std::vector<std::string> log;
  RecordingView view(&log, "v");
  controller().RegisterViewCommand(&view, {"X", "Y"});
  // "Z" was never registered for this view and is skipped without an error.
  controller().RemoveViewCommand(&view, {"X", "Y", "Z"});
  EXPECT_TRUE(controller().HasView(&view));
  EXPECT_TRUE(controller().ViewCommands(&view).empty());
  Message x("X");
  controller().ExecuteCommand(x);
  EXPECT_TRUE(log.empty());

  RecordingView unknown(&log, "u");
  // Removing names from a view the controller has never seen must not register it as a side
  // effect.
  EXPECT_NO_THROW(controller().RemoveViewCommand(&unknown, {"X"}));
  EXPECT_FALSE(controller().HasView(&unknown));
}

// The killer registers first and so is called first, destroying the victim while the same message
// is still being delivered. The controller must notice this before it reaches the victim; a list
// of raw pointers copied at the start would lead to a call on a dead object.
TEST_F(ControllerTest, ViewDestroyedByAnEarlierViewIsNotCalled) {
  std::vector<std::string> log;
  auto victim = std::make_unique<RecordingView>(&log, "victim");
  struct Killer : IView {
    std::unique_ptr<RecordingView>* target;
    void OnMessage(IMessage&) override { target->reset(); }
  } killer;
  killer.target = &victim;
  controller().RegisterViewCommand(&killer, {"Kill"});
  controller().RegisterViewCommand(victim.get(), {"Kill"});
  Message kill("Kill");
  controller().ExecuteCommand(kill);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(victim, nullptr);
}

TEST(MessageTest, TextForm) {
  struct Case {
    Message message;
    std::string text;
  };
  // A missing body or type prints as "null", and a number prints as its digits.
  const std::vector<Case> cases = {
      {Message("StartUp"), "Notification Name: StartUp\nBody:null\nType:null"},
      {Message("M", std::string("payload")), "Notification Name: M\nBody:payload\nType:null"},
      {Message("M", 42, std::string("kind")), "Notification Name: M\nBody:42\nType:kind"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.message.ToString(), c.text);

  Message message("N");
  // The body is wrapped in std::string because any_cast needs the exact stored type; a bare
  // literal would be held as a const char pointer and the cast below would throw.
  message.Body(std::string("b"));
  message.Type(std::string("t"));
  EXPECT_EQ(std::any_cast<std::string>(message.Body()), "b");
  EXPECT_EQ(message.Type(), std::optional<std::string>("t"));
}

}  // namespace
}  // namespace CorvaneFramework
