// The logger's last chance at the end of the process: a normal exit (including a script's os.exit)
// drains the registered appender, and a fatal signal writes its queued records before the signal goes on
// to do what it would have done.
#pragma once

namespace CorvaneFramework {

class RollingFileAppender;

namespace log_drain {

// At most one appender at a time; registering installs the exit and signal handlers once per process.
void Register(RollingFileAppender* appender);
// Forgets the appender if it is the registered one.
void Unregister(RollingFileAppender* appender);

}  // namespace log_drain
}  // namespace CorvaneFramework
