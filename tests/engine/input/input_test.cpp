// The input queue: entries apply at the next frame start, swipes move once per frame, touches carry
// pressure, and scripted input files schedule entries by frame or are refused by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <thread>

#include "engine/core/console_marks.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "tests/engine/core/test_support.h"

namespace engine::testing {
namespace {

// Records every entry the input system applies as one line of text, so a test can compare the
// whole history, frame numbers included, in one go.
class InputTest : public EngineTest {
 protected:
  // The engine belongs to the base class, which is built first, so it can be used here to look up
  // the input.
  InputTest() : input(Input::Of(*engine_)) {
    input.Subscribe([this](const InputEntry& e) {
      // Indexed by the numeric value of the entry's kind, so the names must stay in the order of
      // that enum, and a new kind needs a name here.
      static const char* kinds[] = {"down", "move", "up", "wheel", "accel", "touch", "text", "key"};
      // The line reads frame, kind, pointer, position, as in "1 down -1 10,20". Coordinates are
      // cut to whole numbers, and entries without a position show 0,0.
      heard.push_back(std::to_string(engine_->GetTime().Frame()) + " " + kinds[static_cast<int>(e.kind)] + " " +
                      std::to_string(e.pointer) + " " + std::to_string(static_cast<int>(e.position.x)) + "," +
                      std::to_string(static_cast<int>(e.position.y)));
    });
  }
  Input& input;
  std::vector<std::string> heard;
};

// Two entries queued together apply in one frame, so the position after it is that of the later
// move while the press still counts. The pressed and released flags each hold for a single frame.
// Pointer -1 is the one used when no id is given.
TEST_F(InputTest, EntriesApplyAtTheNextFrameStartInOrder) {
  input.PointerDown({10, 20});
  input.PointerMove({15, 20});
  // Queuing alone changes no state; only the step does.
  EXPECT_FALSE(input.IsPressed());
  Step();
  EXPECT_TRUE(input.IsPressed());
  EXPECT_TRUE(input.PressedThisFrame());
  EXPECT_EQ(input.Position(), (Vector2{15, 20}));
  input.PointerUp({30, 40});
  Step();
  EXPECT_FALSE(input.IsPressed());
  EXPECT_FALSE(input.PressedThisFrame());
  EXPECT_TRUE(input.ReleasedThisFrame());
  Step();
  EXPECT_FALSE(input.ReleasedThisFrame());
  EXPECT_EQ(heard, (std::vector<std::string>{"1 down -1 10,20", "1 move -1 15,20", "2 up -1 30,40"}));
}

// From 100 to 400 in 3 moves is 100 per frame, giving 200, 300 and 400. The down takes the frame
// before the moves and the up the frame after, at the end position, so the swipe covers 5 frames
// in all.
TEST_F(InputTest, ASwipeIsADownOneMovePerFrameAndAnUp) {
  input.Swipe({0, 100}, {0, 400}, 3, 2);
  // One frame more than the swipe needs, to show that nothing follows the up.
  Step(6);
  EXPECT_EQ(heard, (std::vector<std::string>{"1 down 2 0,100", "2 move 2 0,200", "3 move 2 0,300",
                                             "4 move 2 0,400", "5 up 2 0,400"}));
}

TEST_F(InputTest, TouchesCarryPressureAndCountWhileDown) {
  // The same call starts a touch and moves it: an id that is not down begins, and one that is down
  // moves.
  input.SetTouch(0, {5, 5}, 0.5f, 2);
  input.SetTouch(1, {50, 50}, 1);
  Step();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.Touches()[0].pressure, 0.5f);
  EXPECT_EQ(input.Touches()[0].maxPressure, 2);
  EXPECT_TRUE(input.Touches()[0].began);
  input.SetTouch(0, {8, 9}, 0.75f, 2);
  input.EndTouch(1);
  Step();
  // A touch that ends is already out of the count in the frame of its end.
  ASSERT_EQ(input.TouchCount(), 1);
  // The movement since the last frame: from 5,5 to 8,9.
  EXPECT_EQ(input.Touches()[0].delta, (Vector2{3, 4}));
  EXPECT_FALSE(input.Touches()[0].began);
  // EndTouch takes no position, so the up is reported where the touch last was.
  EXPECT_EQ(heard.back(), "2 up 1 50,50");
  // A hover move of a touch that is up is not a touch.
  input.PointerMove({1, 1}, 5);
  input.SetAcceleration({0, 0, -1});
  input.Wheel({0, 2});
  Step();
  EXPECT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.Acceleration(), (Vector3{0, 0, -1}));
  EXPECT_EQ(input.WheelDelta(), (Vector2{0, 2}));
  // The wheel is a movement of one frame and goes back to zero when no new entry comes.
  Step();
  EXPECT_EQ(input.WheelDelta(), (Vector2{}));
}

// Lines need not be in frame order, a blank line is skipped and a carriage return at a line's end
// is tolerated.
TEST_F(InputTest, ScriptedInputAppliesAtTheFramesItNames) {
  const int n = ScheduleInputScript(input,
                                    "{\"frame\": 3, \"down\": [1, 2], \"id\": 0}\n"
                                    "\n"
                                    "{\"frame\": 2, \"wheel\": [0, -1]}\r\n"
                                    "{\"frame\": 4, \"accel\": [0.5, 0, -1]}\n"
                                    "{\"frame\": 5, \"swipe\": {\"from\": [0, 0], \"to\": [10, 0], \"frames\": 2}}\n");
  // Counts script lines, not entries: the swipe is one of the four, though it turns into a down,
  // two moves and an up.
  EXPECT_EQ(n, 4);
  Step(2);
  EXPECT_EQ(input.WheelDelta(), (Vector2{0, -1}));
  Step();
  EXPECT_TRUE(input.IsPressed(0));
  Step();
  EXPECT_EQ(input.Acceleration(), (Vector3{0.5f, 0, -1}));
  Step(5);
  // The swipe begins at its frame 5 and covers 10 in 2 moves of 5, which puts its up at frame 8.
  EXPECT_EQ(heard, (std::vector<std::string>{"2 wheel -1 0,0", "3 down 0 1,2", "4 accel -1 0,0",
                                             "5 down -1 0,0", "6 move -1 5,0", "7 move -1 10,0",
                                             "8 up -1 10,0"}));
}

TEST_F(InputTest, ABadLineRefusesTheWholeScriptWithItsLineNumber) {
  struct Case {
    std::string text;
    int line;
    std::string reason;
  } cases[] = {
      {"{\"frame\": 1, \"down\": [1, 2]}\nnot json\n", 2, "not JSON"},
      {"[1, 2]", 1, "not a JSON object"},
      {"{\"down\": [1, 2]}", 1, "\"frame\" needs an integer"},
      {"{\"frame\": 0, \"up\": [1, 2]}", 1, "\"frame\" needs an integer"},
      {"\n\n{\"frame\": 1, \"move\": [1]}", 3, "\"move\" needs [x, y]"},
      {"{\"frame\": 1, \"down\": [1, 2], \"up\": [1, 2]}", 1, "needs exactly one"},
      {"{\"frame\": 1}", 1, "needs exactly one"},
      {"{\"frame\": 1, \"accel\": [1, 2]}", 1, "\"accel\" needs [x, y, z]"},
      {"{\"frame\": 1, \"swipe\": {\"from\": [0, 0]}}", 1, "\"swipe\" needs"},
      {"{\"frame\": 1, \"swipe\": {\"from\": [0, 0], \"to\": [1, 1], \"frames\": 0}}", 1, "\"frames\" needs"},
      {"{\"frame\": 1, \"down\": [1, \"2\"]}", 1, "needs numbers"},
      {"{\"frame\": 1, \"down\": [1, 2], \"id\": \"a\"}", 1, "\"id\" needs"},
      {"{\"frame\": 1, \"after\": 3, \"down\": [1, 2]}", 1, "\"after\" needs a text"},
      {"{\"frame\": 1, \"after\": \"\", \"down\": [1, 2]}", 1, "\"after\" needs a text"},
      {"{\"frame\": -1, \"after\": \"x\", \"down\": [1, 2]}", 1, "\"frame\" needs an integer of at least 0"},
      {"{\"frame\": 0, \"type\": \"Alice\"}", 1, "\"frame\" needs an integer of at least 1"},
      {"{\"frame\": 1, \"type\": 5}", 1, "\"type\" needs a text"},
      {"{\"frame\": 1, \"type\": [\"Alice\"]}", 1, "\"type\" needs a text"},
      {"{\"frame\": 1, \"key\": \"escape\"}", 1, "\"key\" needs \"enter\""},
      {"{\"frame\": 1, \"key\": 13}", 1, "\"key\" needs \"enter\""},
      {"{\"frame\": 1, \"key\": \"enter\", \"type\": \"a\"}", 1, "needs exactly one"},
  };
  for (const Case& c : cases) {
    // Caught by hand because the line number and the text of the error are checked too, not just
    // its type.
    try {
      ScheduleInputScript(input, c.text);
      ADD_FAILURE() << c.text;
    } catch (const InputScriptError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.text;
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      // Searching backwards from position 0 can match only at the very start, so this tests the
      // prefix of the message.
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << e.what();
    }
  }
  // Checked once after all the cases: had any of them queued even part of its script, the count
  // would show it.
  EXPECT_EQ(input.PendingCount(), 0u);
}

// An anchored line applies at the frame its text was first logged plus its own frame number. The
// login text marks frame 3, so "b" comes at 3 + 2 = 5, and the lobby text marks 6, so "c" comes at
// 6 + 1 = 7. The anchor needs only to appear somewhere within a logged message.
TEST_F(InputTest, AnchoredLinesCountFromTheFrameTheirTextWasFirstLogged) {
  std::vector<std::string> typed;
  // A second subscriber beside the fixture's, since the recorded lines there leave out the text.
  input.Subscribe([&](const InputEntry& e) {
    if (e.kind == InputEntry::Kind::kText) typed.push_back(std::to_string(engine_->GetTime().Frame()) + " " + e.text);
  });
  ScheduleInputScript(input,
                      "{\"frame\": 2, \"after\": \"screen login\", \"type\": \"b\"}\n"
                      "{\"frame\": 0, \"after\": \"screen login\", \"type\": \"a\"}\n"
                      "{\"frame\": 1, \"after\": \"screen lobby\", \"type\": \"c\"}\n"
                      "{\"frame\": 3, \"after\": \"never\", \"type\": \"x\"}\n"
                      "{\"frame\": 2, \"type\": \"absolute\"}\n");
  Console& console = engine_->GetConsole();
  Step(3);
  // Between frames 3 and 4: it marks frame 3; frame 0 after it is already past, so it applies at 4.
  console.Log("demo: screen login");
  // Runs frames 4 and 5, where the two lines anchored to the login text apply.
  Step(2);
  // Written during frame 6 on another thread: it marks frame 6. A second sighting changes nothing.
  const auto hook = engine_->GetLoop().AddHook(FramePhase::kAfterUpdate, [&] {
    // Joined inside the hook, so the message is written while the frame is still 6. Otherwise the
    // thread could log later and mark another frame.
    if (engine_->GetTime().Frame() == 6) std::thread([&] { console.Warning("x demo: screen lobby x"); }).join();
    if (engine_->GetTime().Frame() == 7) console.Log("demo: screen login again");
  });
  Step(5);
  // The hook refers to locals of this test, so it must be gone before they are.
  engine_->GetLoop().RemoveHook(hook);
  EXPECT_EQ(typed, (std::vector<std::string>{"2 absolute", "4 a", "5 b", "7 c"}));
  EXPECT_EQ(ConsoleMarks::Of(*engine_).FrameOf("screen login"), 3u);
  EXPECT_EQ(ConsoleMarks::Of(*engine_).FrameOf("screen lobby"), 6u);
  EXPECT_EQ(ConsoleMarks::Of(*engine_).FrameOf("never"), std::nullopt);
  // The line anchored to "never" was not applied, yet it is not counted as pending.
  EXPECT_EQ(input.PendingCount(), 0u);
}

TEST_F(InputTest, NonFiniteEntriesAreRefused) {
  // Not a number and infinity are rejected when the entry is made, before they can reach any
  // position.
  EXPECT_THROW(input.PointerDown({NAN, 1}), std::invalid_argument);
  // Only the end point is bad, and still nothing of the swipe is queued, not even its down at the
  // valid start.
  EXPECT_THROW(input.Swipe({0, 0}, {INFINITY, 0}, 3), std::invalid_argument);
  EXPECT_THROW(input.SetTouch(-2, {0, 0}, 1), std::invalid_argument);
  EXPECT_EQ(input.PendingCount(), 0u);
}

}  // namespace
}  // namespace engine::testing
