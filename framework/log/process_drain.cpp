#include "framework/log/process_drain.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "framework/log/rolling_file_appender.h"

namespace CorvaneFramework::log_drain {
namespace {

std::atomic<RollingFileAppender*> g_appender{nullptr};

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction g_previous[sizeof(kFatalSignals) / sizeof(kFatalSignals[0])];

void DrainAtExit() {
  if (RollingFileAppender* appender = g_appender.load()) appender->Flush();
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  // Only the first fatal signal writes; a second one (a fault inside this handler) goes straight on.
  if (RollingFileAppender* appender = g_appender.exchange(nullptr)) appender->WriteQueuedForCrash();
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    if (kFatalSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
  }
  // A fault repeats when the handler returns and meets the previous action; a signal that was sent
  // (kill, raise, abort) would not, so it is sent again.
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

void InstallOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit(DrainAtExit);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
      struct sigaction action {};
      action.sa_sigaction = OnFatalSignal;
      action.sa_flags = SA_SIGINFO | SA_ONSTACK;
      sigemptyset(&action.sa_mask);
      sigaction(kFatalSignals[i], &action, &g_previous[i]);
    }
  });
}

}  // namespace

void Register(RollingFileAppender* appender) {
  InstallOnce();
  g_appender.store(appender);
}

void Unregister(RollingFileAppender* appender) {
  RollingFileAppender* expected = appender;
  g_appender.compare_exchange_strong(expected, nullptr);
}

}  // namespace CorvaneFramework::log_drain
