/*
 * Turns the argument list into an Options value in one left-to-right pass, then makes the checks
 * that need the whole line. Each option that takes a value pulls it from the next argument through
 * a shared lambda, which moves the loop index on. Numbers then go through ParseNumber, and the
 * first failure fills `error` and ends the parse. A repeated option replaces its earlier value,
 * except --mark and --screenshot, which accumulate. The required directories and named input files
 * are checked on disk only after the loop, so the order of options does not matter.
 */
#include "tools/player/player_options.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace player {

namespace {
// The --fixed-dt error text spells this limit out as 1e-06, so the two must change together.
constexpr double kMinFixedDt = 1e-6;

// True only when the whole text is one number: "12x" stops at the x, so p is not end and the
// result is false, though `out` already holds 12. Empty text, leading spaces, a leading '+' and
// out-of-range values fail too. For double, from_chars also accepts "inf" and "nan", so callers
// must do their own range tests.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}
}  // namespace

const char* Usage() {
  return "usage: corvane-player --data DIR --persistent DIR [--frames N] [--seconds S] [--fps F] "
         "[--fixed-dt SECONDS] [--frame-timeout SECONDS] [--platform android|desktop] [--screen WxH] [--host-config FILE] "
         "[--input FILE] [--screenshot FRAME:FILE | --screenshot @TEXT+N:FILE]... [--mark TEXT]... [--marks-report FILE] "
         "[--fail-on-error]\n"
         "\n"
         "  --fps F              frames per second of real time (default: the game's target frame rate, else 60)\n"
         "  --fixed-dt S         engine time advances by S seconds per frame; alone, frames run as fast as they\n"
         "                       can; with --fps, they are still paced at F per second (never faster)\n"
         "  --frames N           stop after N frames; --seconds S: after S seconds (of engine time with --fixed-dt)\n"
         "  --input FILE         scripted input, one JSON object per line: {\"frame\": N, ...} with \"down\", \"move\",\n"
         "                       \"up\", \"wheel\", \"accel\", \"swipe\", \"type\" (text for the field being edited) or\n"
         "                       \"key\": \"enter\"; \"after\": \"TEXT\" counts the frame from the one in which a console\n"
         "                       message containing TEXT was first written\n"
         "  --screenshot FRAME:FILE       the screen at the end of frame FRAME, as a PNG (repeatable)\n"
         "  --screenshot @TEXT+N:FILE     the screen at the end of the N-th frame after the frame in which a\n"
         "                       console message containing TEXT was first written (TEXT without ':' and '+')\n"
         "  --mark TEXT          watch TEXT for the marks report (repeatable)\n"
         "  --marks-report FILE  write FILE: \"frame N SECONDS\" at the end of each frame, then \"mark FRAME SECONDS\n"
         "                       TEXT\" for each --mark text and screenshot anchor that was logged (its frame, and\n"
         "                       when it was written); seconds since the player started\n"
         "  --fail-on-error      exit 70 when an error reached the console";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  // Kept apart from the paths so that an empty value still counts as given: --data "" is reported
  // as no such directory, not as missing.
  bool haveData = false, havePersistent = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like: in "--input --frames 5" the file becomes
    // "--frames", and "5" is then an unknown option. Moving `i` keeps the loop from reading the
    // value as an option; `a` is bound to the element, so it still names the option afterwards.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    // Returns before the required directories are checked, so a caller must look at `help` before
    // using the paths, which may be empty. A bad option earlier on the line still fails first.
    if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    } else if (a == "--fail-on-error") {
      o.failOnError = true;
    } else if (a == "--mark") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "option --mark needs a text that is not empty";
        return std::nullopt;
      }
      o.marks.push_back(v);
    } else if (a == "--marks-report") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "option --marks-report needs a file";
        return std::nullopt;
      }
      o.marksReport = v;
    } else if (a == "--data" || a == "--persistent" || a == "--host-config" || a == "--input") {
      if (!value(v)) return std::nullopt;
      if (a == "--data") {
        o.data = v;
        haveData = true;
      } else if (a == "--persistent") {
        o.persistent = v;
        havePersistent = true;
      } else if (a == "--host-config") {
        o.hostConfig = v;
      } else {
        o.input = v;
      }
    } else if (a == "--screenshot") {
      ScreenshotRequest shot;
      // The order matters: a missing value stops here with the lambda's message, and
      // ParseScreenshot sets its own for a malformed one.
      if (!value(v) || !ParseScreenshot(v, shot, error)) return std::nullopt;
      o.screenshots.push_back(std::move(shot));
    } else if (a == "--frames") {
      long long n = 0;
      if (!value(v)) return std::nullopt;
      // Zero frames is accepted. "1e3" is not an integer here: parsing stops at the e and it is
      // rejected.
      if (!ParseNumber(v, n) || n < 0) {
        error = "option --frames needs a non-negative integer, got '" + v + "'";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--seconds" || a == "--fps" || a == "--fixed-dt") {
      double d = 0;
      if (!value(v)) return std::nullopt;
      // Phrased as a negated "greater than" so that NaN, which fails every comparison, is
      // rejected. Zero passes for --seconds alone.
      if (!ParseNumber(v, d) || !(d > 0 || (a == "--seconds" && d == 0))) {
        error = "option " + a + " needs a positive number, got '" + v + "'";
        return std::nullopt;
      }
      // A step too small to move the clock (1e-50) would never reach the start of the game or --seconds.
      if (a == "--fixed-dt" && (!std::isfinite(d) || d < kMinFixedDt)) {
        error = "option --fixed-dt needs a positive number of at least 1e-06 seconds, got '" + v + "'";
        return std::nullopt;
      }
      (a == "--seconds" ? o.seconds : a == "--fps" ? o.fps : o.fixedDt) = d;
    } else if (a == "--frame-timeout") {
      double d = 0;
      if (!value(v)) return std::nullopt;
      // isfinite also catches NaN, which `d < 0` would let through. No limit is asked for with 0,
      // not with infinity.
      if (!ParseNumber(v, d) || !std::isfinite(d) || d < 0) {
        error = "option --frame-timeout needs a number of seconds (0 for none), got '" + v + "'";
        return std::nullopt;
      }
      o.frameTimeout = d;
    } else if (a == "--platform") {
      if (!value(v)) return std::nullopt;
      if (v == "android") {
        o.platform = engine::Platform::kAndroid;
      } else if (v == "desktop") {
        o.platform = engine::Platform::kDesktop;
      } else {
        error = "option --platform needs android or desktop, got '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--screen") {
      if (!value(v)) return std::nullopt;
      auto x = v.find('x');
      int w = 0, h = 0;
      // npos is tested first because x + 1 would wrap to 0 and parse the whole text as the height.
      // The split is at the first x, so "1280x720" gives 1280 and 720, while "1280x720x2" leaves
      // "720x2", which ParseNumber refuses.
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
          w <= 0 || h <= 0) {
        error = "option --screen needs WIDTHxHEIGHT, got '" + v + "'";
        return std::nullopt;
      }
      o.screenWidth = w;
      o.screenHeight = h;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  // When both are missing, the message names --data.
  if (!haveData || !havePersistent) {
    error = haveData ? "missing --persistent DIR" : "missing --data DIR";
    return std::nullopt;
  }
  // Passing an error code selects the filesystem overloads that report failure instead of
  // throwing, so a path that cannot be examined counts as not found.
  std::error_code ec;
  for (auto* dir : {&o.data, &o.persistent}) {
    if (!std::filesystem::is_directory(*dir, ec)) {
      error = "no such directory '" + dir->string() + "'";
      return std::nullopt;
    }
    // The host stand-in resolves relative names below the packaged directory, so a relative directory here
    // would be prefixed twice; the game always sees absolute directories.
    *dir = std::filesystem::absolute(*dir, ec).lexically_normal();
  }
  // An empty path means the option was not given, so --input "" is the same as leaving it out.
  // Output paths are not checked here, since those files need not exist yet.
  for (auto* file : {&o.hostConfig, &o.input}) {
    if (!file->empty() && !std::filesystem::is_regular_file(*file, ec)) {
      error = "no such file '" + file->string() + "'";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace player
