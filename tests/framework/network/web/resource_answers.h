// The 1,000-byte resource of the download tests and the ways a scripted server answers for it.
#pragma once

#include <atomic>
#include <string>

#include "tests/framework/network/web/raw_server.h"

namespace web_test {

// 1,000 letters that differ from position to position.
std::string Resource();

// How the scripted server answers a GET with a range (a HEAD always gets the length, except NoLength).
enum class RangeAnswer { Correct, Whole, WrongStart, WrongTotal, NotSatisfiable, CutShort, Stall, NoLength };

void ServeResource(RangeAnswer mode, const RawRequest& request, RawConnection& c,
                   const std::atomic<bool>& stopping);

}  // namespace web_test
