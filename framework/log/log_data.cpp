/*
 * Turns a log record into text, returning the message unchanged when no track exists.
 */
#include "framework/log/log_data.h"

namespace CorvaneFramework {

std::string LogData::ToString() const {
  if (!Track) return Log;
  std::string text;
  text.reserve(Log.size() + 1 + Track->size());
  text.append(Log).append(1, '\n').append(*Track);
  return text;
}

}  // namespace CorvaneFramework
