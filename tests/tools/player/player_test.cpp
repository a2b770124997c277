/*
 * Runs two built player programs as child processes and judges each run by its exit code and by
 * what it wrote to stderr or to files. One is the real player, the other carries a small test game
 * whose behaviour is chosen by data/mode.txt. The fixture gives every test its own folder with
 * data and persistent subfolders, writes the mode and assembles the arguments. The mode must be
 * written before the run starts, since the game reads it when its scene is built. Arguments pass
 * through a shell, so quotes inside them are shell quotes.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

struct RunResult {
  int code = -1;
  std::string err;
};

// Runs a player binary with stderr captured in a file.
RunResult RunBinary(const std::string& binary, const std::string& args, const fs::path& work) {
  // Each run in the same folder truncates this file, so err holds only the latest run's output.
  fs::path errFile = work / "stderr.txt";
  RunResult r;
  // args reaches the shell as it stands: '' arrives as an empty argument and 'never logged' as a
  // single one, while a folder path with a space in it would be split.
  r.code = corvane_test::Shell(binary + " " + args + " 2>" + errFile.string() + " >/dev/null");
  r.err = corvane_test::ReadText(errFile);
  return r;
}

class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() : dir(temp_.path()) {
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "persistent");
  }

  // The temporary stream closes at the end of the statement, so the file is complete before the
  // player is launched.
  void Mode(const std::string& mode) { std::ofstream(dir / "data" / "mode.txt") << mode; }
  std::string Dirs() const {
    return "--data " + (dir / "data").string() + " --persistent " + (dir / "persistent").string();
  }
  RunResult Game(const std::string& extra) { return RunBinary(TEST_GAME_PLAYER, Dirs() + " " + extra, dir); }

  // Must stay above dir: members are initialised in order of declaration, and the constructor
  // copies temp_.path() into dir.
  corvane_test::TempDir temp_{"player-test"};
  fs::path dir;
};

// Five frames of 16 ms end before the boot starts the game: the run says so, and a strict run fails.
TEST_F(PlayerTest, RealPlayerRunsFiveFixedFramesOnEmptyFolders) {
  RunResult r = RunBinary(REAL_PLAYER, Dirs() + " --frames 5 --fixed-dt 0.016", dir);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("the run ended before the game started")) << r.err;
  // The same 5 x 16 ms = 80 ms of game time; with --fail-on-error the early end gives exit code 70
  // instead of 0.
  r = RunBinary(REAL_PLAYER, Dirs() + " --frames 5 --fixed-dt 0.016 --fail-on-error", dir);
  EXPECT_EQ(r.code, 70) << r.err;
  // Long enough for the boot to start the game: no warning.
  r = RunBinary(REAL_PLAYER, Dirs() + " --frames 40 --fixed-dt 0.016", dir);
  EXPECT_THAT(r.err, Not(HasSubstr("the run ended before the game started"))) << r.err;
}

TEST_F(PlayerTest, ARunThatEndsBeforeTheGameStartsWarns) {
  struct Case {
    std::string args;
    int code;
    bool warned;
  } cases[] = {
      {"--frames 3 --fixed-dt 0.02", 0, true},
      {"--frames 3 --fixed-dt 0.02 --fail-on-error", 70, true},
      {"--frames 6 --fixed-dt 0.02 --fail-on-error", 0, false},
  };
  // The game marks itself started in frame 5: three frames end too early, six do not.
  Mode("late 5");
  for (const Case& c : cases) {
    RunResult r = Game(c.args);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.find("the run ended before the game started") != std::string::npos, c.warned)
        << c.args << "\n" << r.err;
  }
}

TEST_F(PlayerTest, TheDisplayOffersTheScreenOfTheRun) {
  Mode("display");
  RunResult r = Game("--frames 1 --fixed-dt 0.02 --screen 1080x2340");
  EXPECT_THAT(r.err, HasSubstr("[log] current 1080x2340 supported 1080x2340\n")) << r.err;
}

// Width and height from a PNG file's header; zero when it is not a PNG.
std::pair<int, int> PngSize(const fs::path& file) {
  // A PNG starts with an 8-byte signature, then the length and type of its header chunk, 4 bytes
  // each, so the width is at byte 16 and the height at byte 20. Reading 24 bytes reaches the end
  // of both.
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  // Big-endian: the bytes 0, 0, 1, 64 give 256 + 64 = 320.
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

TEST_F(PlayerTest, ScreenshotsArePngsOfTheScreenAtTheEndOfTheirFrames) {
  for (const char* binary : {REAL_PLAYER, TEST_GAME_PLAYER}) {
    // Pictures left by the first binary would let the second one pass without writing any.
    fs::remove_all(dir / "shots");
    const std::string shots = (dir / "shots").string();
    // Covers two pictures of one frame, one of the very last frame, a subfolder the player has to
    // create itself, and a frame the run never reaches.
    RunResult r = RunBinary(binary, Dirs() + " --frames 12 --fixed-dt 0.02 --screen 320x200 --screenshot 3:" + shots +
                                        "/a.png --screenshot 12:" + shots + "/deeper/b.png --screenshot 3:" + shots +
                                        "/c.png --screenshot 50:" + shots + "/never.png",
                            dir);
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* name : {"a.png", "deeper/b.png", "c.png"}) {
      EXPECT_EQ(PngSize(dir / "shots" / name), (std::pair<int, int>{320, 200})) << binary << " " << name;
    }
    EXPECT_FALSE(fs::exists(dir / "shots" / "never.png"));
    EXPECT_THAT(r.err, HasSubstr("the run ended before frame 50")) << r.err;
  }
}

TEST_F(PlayerTest, BadCommandLinesExitWithTwoAndOneLine) {
  // Each row holds the full argument text with the folders, since some rows leave one out or name
  // a missing one. 9e-7 and 1e-50 are positive yet under the least step of 1e-06, so they are
  // refused as well.
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {Dirs() + " --bogus", "unknown option '--bogus'"},
      {"--data " + (dir / "nope").string() + " --persistent " + (dir / "persistent").string(),
       "no such directory"},
      {"--data " + (dir / "data").string(), "missing --persistent"},
      {Dirs() + " --frames", "needs a value"},
      {Dirs() + " --frames x", "--frames needs a non-negative integer"},
      {Dirs() + " --fixed-dt 0", "--fixed-dt needs a positive number"},
      {Dirs() + " --fixed-dt 1e-50", "--fixed-dt needs a positive number of at least 1e-06"},
      {Dirs() + " --fixed-dt 9e-7", "--fixed-dt needs a positive number of at least 1e-06"},
      {Dirs() + " --fixed-dt inf", "--fixed-dt needs a positive number"},
      {Dirs() + " --fixed-dt nan", "--fixed-dt needs a positive number"},
      {Dirs() + " --frame-timeout -1", "--frame-timeout needs a number of seconds"},
      {Dirs() + " --frame-timeout inf", "--frame-timeout needs a number of seconds"},
      {Dirs() + " --platform ios", "--platform needs android or desktop"},
      {Dirs() + " --screen 12by3", "--screen needs WIDTHxHEIGHT"},
      {Dirs() + " --host-config " + (dir / "none.json").string(), "no such file"},
      {Dirs() + " --screenshot shot.png", "--screenshot needs FRAME:FILE"},
      {Dirs() + " --screenshot 0:shot.png", "--screenshot needs FRAME:FILE"},
      {Dirs() + " --screenshot 3x:shot.png", "--screenshot needs FRAME:FILE"},
      {Dirs() + " --screenshot 3:", "--screenshot needs FRAME:FILE"},
      {Dirs() + " --screenshot @+3:shot.png", "or @TEXT+N:FILE"},
      {Dirs() + " --screenshot @screen lobby:shot.png", "or @TEXT+N:FILE"},
      {Dirs() + " --screenshot @screen lobby+:shot.png", "or @TEXT+N:FILE"},
      {Dirs() + " --screenshot @screen lobby+-1:shot.png", "or @TEXT+N:FILE"},
      {Dirs() + " --screenshot @screen lobby++1:shot.png", "or @TEXT+N:FILE"},
      {Dirs() + " --screenshot @screen lobby+1x:shot.png", "or @TEXT+N:FILE"},
      {Dirs() + " --screenshot @a+b+1:shot.png", "or @TEXT+N:FILE"},
      {Dirs() + " --screenshot @screen lobby+1:", "or @TEXT+N:FILE"},
      {Dirs() + " --screenshot @screen lobby+1", "or @TEXT+N:FILE"},
      {Dirs() + " --mark ''", "--mark needs a text"},
      {Dirs() + " --marks-report ''", "--marks-report needs a file"},
      {Dirs() + " --marks-report " + (dir / "no" / "such" / "folder" / "marks.txt").string(),
       "cannot write the marks report"},
  };
  for (const Case& c : cases) {
    for (const char* binary : {REAL_PLAYER, TEST_GAME_PLAYER}) {
      RunResult r = RunBinary(binary, c.args, dir);
      EXPECT_EQ(r.code, 2) << c.args;
      EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args;
      // One newline means one line: the message is not followed by usage text or a log.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

// The report a measuring program reads: every frame's end in order, times that never go back, and the
// frame of each watched text (a --mark or a screenshot's anchor) that was logged, none for one that was not.
TEST_F(PlayerTest, MarksReportListsFrameEndsAndTheFramesOfWatchedTexts) {
  // hello is logged in frames 4 and 9, but the report is expected to hold only the first.
  Mode("say 4 hello 7 bye 9 hello");
  const fs::path report = dir / "marks.txt";
  // bye has no --mark of its own; being the screenshot's anchor is enough to get it reported. It
  // is logged in frame 7, so +1 asks for frame 8, which lies within the ten.
  RunResult r = Game("--frames 10 --fixed-dt 0.02 --mark hello --mark 'never logged' --screenshot @bye+1:" +
                     (dir / "bye.png").string() + " --marks-report " + report.string());
  ASSERT_EQ(r.code, 0) << r.err;
  std::ifstream in(report);
  std::vector<long long> frames;
  std::vector<double> ends{0};  // the end of frame N at N; the player's start as frame 0's
  std::vector<std::string> marks;
  std::string kind;
  while (in >> kind) {
    long long frame = 0;
    double seconds = -1;
    in >> frame >> seconds;
    if (kind == "frame") {
      EXPECT_GE(seconds, ends.back()) << frame;
      frames.push_back(frame);
      ends.push_back(seconds);
    } else {
      std::string text;
      std::getline(in, text);
      // The rest of the line keeps its leading space, so "mark", 4 and " hello" join to "mark 4
      // hello".
      marks.push_back(kind + " " + std::to_string(frame) + text);
      // Written during its frame: after the previous one ended, before its own end.
      ASSERT_LT(frame, static_cast<long long>(ends.size())) << text;
      // hello of frame 4 must lie between ends[3] and ends[4]. The assert above stops on a mark
      // that comes before its frame's own line, as ends would have no slot for it yet.
      EXPECT_GE(seconds, ends[frame - 1]) << text;
      EXPECT_LE(seconds, ends[frame]) << text;
    }
  }
  EXPECT_EQ(frames, (std::vector<long long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_THAT(marks, ::testing::UnorderedElementsAre("mark 4 hello", "mark 7 bye"));
  EXPECT_TRUE(fs::exists(dir / "bye.png"));
}

TEST_F(PlayerTest, SettingsPersistAcrossTwoRuns) {
  Mode("count");
  RunResult first = Game("--frames 3 --fixed-dt 0.02");
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_THAT(first.err, HasSubstr("[log] run 1\n"));
  // Both runs use the same persistent folder, so the count stored by the first is read by the
  // second.
  RunResult second = Game("--frames 3 --fixed-dt 0.02");
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_THAT(second.err, HasSubstr("[log] run 2\n"));
  EXPECT_TRUE(fs::exists(dir / "persistent" / "settings.json"));
}

TEST_F(PlayerTest, QuitCodeEndsTheRun) {
  Mode("quit 7");
  RunResult r = Game("--frames 100 --fixed-dt 0.02");
  EXPECT_EQ(r.code, 7);
  EXPECT_THAT(r.err, HasSubstr("[log] frames 3\n"));
}

TEST_F(PlayerTest, FailOnErrorTurnsErrorsAndExceptionsIntoSeventy) {
  struct Case {
    std::string mode;
    std::string line;
  } cases[] = {{"error", "[error] bad thing\n"}, {"throw", "[exception] update broke\n"}};
  for (const Case& c : cases) {
    Mode(c.mode);
    RunResult plain = Game("--frames 2 --fixed-dt 0.02");
    EXPECT_EQ(plain.code, 0) << c.mode;
    EXPECT_THAT(plain.err, HasSubstr(c.line));
    RunResult strict = Game("--frames 2 --fixed-dt 0.02 --fail-on-error");
    EXPECT_EQ(strict.code, 70) << c.mode;
  }
  // The flag alone must not cause a failure: a run without errors still exits with 0.
  Mode("count");
  EXPECT_EQ(Game("--frames 2 --fixed-dt 0.02 --fail-on-error").code, 0);
}

TEST_F(PlayerTest, TimeLimitEndsAFixedStepRun) {
  Mode("none");
  RunResult r = Game("--seconds 0.1 --fixed-dt 0.02");
  EXPECT_EQ(r.code, 0);
  // 0.1 s at 0.02 s a frame is five frames: with a fixed step the limit counts game time.
  EXPECT_THAT(r.err, HasSubstr("[log] frames 5\n"));
}

TEST_F(PlayerTest, RealClockRunHonoursFramesAndFps) {
  Mode("none");
  // Without --fixed-dt the real clock paces the run; at 200 frames a second three frames take
  // about 15 ms.
  RunResult r = Game("--frames 3 --fps 200");
  EXPECT_EQ(r.code, 0);
  EXPECT_THAT(r.err, HasSubstr("[log] frames 3\n"));
}

TEST_F(PlayerTest, MultiLineMessagesStayOnOneLine) {
  Mode("multiline");
  RunResult r = Game("--frames 1 --fixed-dt 0.02");
  // The message's own line break appears as a backslash and an n; only the last \n here is a real
  // newline.
  EXPECT_THAT(r.err, HasSubstr("[warning] first\\nsecond\n"));
}

TEST_F(PlayerTest, HostConfigPlatformAndScreenReachTheGame) {
  std::ofstream(dir / "host.json") << R"({"answers": {"getDeviceId": "dev-42"}})";
  Mode("host");
  RunResult r = Game("--frames 1 --fixed-dt 0.02 --host-config " + (dir / "host.json").string());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("[log] device dev-42\n"));
  Mode("platform");
  r = Game("--frames 1 --fixed-dt 0.02 --platform android --screen 720x1280");
  EXPECT_THAT(r.err, HasSubstr("[log] platform android screen 720x1280\n"));

  // Valid JSON, but with an array at the top, so it is the check for an object that has to refuse
  // it.
  std::ofstream(dir / "bad.json") << "[1, 2]";
  r = Game("--frames 1 --host-config " + (dir / "bad.json").string());
  EXPECT_EQ(r.code, 2);
  EXPECT_THAT(r.err, HasSubstr("is not a JSON object"));
}

}  // namespace
