/*
 * Formats the current local time for callers that have only a pattern.
 */
#include "framework/core/corvane_util.h"

#include "framework/core/date_format.h"

namespace CorvaneFramework {

std::string CorvaneUtil::GetDate(const std::string& format) {
  return FormatDateTime(DateTimeParts::Now(), format);
}

}  // namespace CorvaneFramework
