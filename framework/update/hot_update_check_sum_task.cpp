/*
 * Checks the listed files on a worker and reports to a callback on the main thread. Run and Verify
 * write to `live_` under the mutex; Pump copies that to `seen_`, calls the callback and queues
 * itself again until the copied status is no longer 0. Status is 1 for passed and -1 for failed,
 * and the first such value stays. Start has to be called on a task owned by a shared_ptr, since
 * queued work holds shared ownership of it.
 */
#include "framework/update/hot_update_check_sum_task.h"

#include <filesystem>
#include <fstream>

#include "framework/core/multi_thread_manager.h"
#include "framework/io/file_digest.h"
#include "framework/log/log.h"
#include "framework/update/diff_file.h"
#include "framework/update/update_signature.h"

namespace CorvaneFramework {

namespace fs = std::filesystem;

HotUpdateCheckSumTask::HotUpdateCheckSumTask(std::string diffFilePath, std::string updatePath, Callback callback)
    : diffFilePath(std::move(diffFilePath)), updatePath(std::move(updatePath)), callback(std::move(callback)) {}

void HotUpdateCheckSumTask::Error(std::string error) {
  // Both copies are written: `seen_` so the new text can be read at once, `live_` so the next
  // Publish does not put the old text back.
  std::lock_guard lock(mutex_);
  live_.error = error;
  seen_.error = std::move(error);
}

void HotUpdateCheckSumTask::Finish(int status, std::string error) {
  std::lock_guard lock(mutex_);
  // The first result wins, so a later failure cannot replace the status or error already set.
  if (live_.status != 0) return;
  live_.error = std::move(error);
  live_.status = status;
}

void HotUpdateCheckSumTask::Publish() {
  std::lock_guard lock(mutex_);
  seen_ = live_;
}

void HotUpdateCheckSumTask::Start() {
  // exchange returns the earlier value, so even of two simultaneous calls only one goes on.
  if (started_.exchange(true)) return;
  try {
    MultiThreadManager::AddAsyncTask(std::static_pointer_cast<HotUpdateCheckSumTask>(shared_from_this()));
  } catch (const std::exception& e) {
    // A task that could not be queued gets a final status, so the pump below ends after one call
    // instead of waiting for a worker that never runs.
    Finish(-1, e.what());
  }
  if (callback) {
    // The captured pointer keeps the task alive until the queued call has run, even if the script
    // drops it.
    auto self = std::static_pointer_cast<HotUpdateCheckSumTask>(shared_from_this());
    MultiThreadManager::RunOnMainThread([self] { self->Pump(); });
  }
}

void HotUpdateCheckSumTask::Pump() {
  Publish();
  // Decided from the copy the callback will read. If the worker finishes just after Publish, this
  // call still reports a running task and the next one reports the end.
  const bool final = seen_.status != 0;
  if (!final) {
    auto self = std::static_pointer_cast<HotUpdateCheckSumTask>(shared_from_this());
    // Queued before the callback is called, so a callback that throws does not stop later progress
    // calls.
    MultiThreadManager::RunOnMainThread([self] { self->Pump(); });
  }
  // The last call lets go of the callback (and the Lua function inside it), even when it fails.
  Callback call = final ? std::move(callback) : callback;
  // A moved-from std::function has an unspecified state, so it is emptied explicitly.
  if (final) callback = nullptr;
  if (call) call();
}

bool HotUpdateCheckSumTask::Verify() {
  const std::string key = UpdateSignature::PublicKey();
  // The signature is checked before the list is parsed. On failure the status is set here with its
  // own error text, and Run sees it and leaves that text alone.
  if (!key.empty() && !UpdateSignature::Verify(diffFilePath, diffFilePath + ".sig", key)) {
    Finish(-1, "signature failed");
    return false;
  }
  std::ifstream in(diffFilePath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read '" + diffFilePath + "'");
  const std::vector<DiffEntry> entries = DiffFileReader::Read(in);
  for (const DiffEntry& e : entries) Log::debugFormat("checksum#diff#{0}#{1}", e.path, e.digest);
  {
    std::lock_guard lock(mutex_);
    live_.total = static_cast<int>(entries.size());
  }
  for (const DiffEntry& e : entries) {
    const std::string full = (fs::path(updatePath) / e.path).string();
    if (!IsSafeRelativePath(e.path)) {
      Log::debugFormat("checksum#fail#{0}#{1}", full, "bad path");
      return false;
    }
    // With an error_code a failing lookup does not throw; it simply counts as a missing file.
    std::error_code error;
    if (!fs::is_regular_file(full, error)) {
      Log::debugFormat("checksum#fail#{0}#{1}", full, "not exists");
      return false;
    }
    std::string digest;
    // A file that cannot be read leaves `digest` empty. ParseLine lets no empty digest into the
    // list, so the comparison below then fails.
    try {
      digest = Md5HexOfFile(full);
    } catch (const std::exception& ex) {
      Log::errorFormat("md5 file error, fileName:{0}", ex, full);
    }
    if (digest != e.digest) {
      Log::debugFormat("checksum#fail#{0}#{1}#{2}#{3}", full, "md5 error", digest, e.digest);
      return false;
    }
    // Progress counts files that passed: if the third of 10 fails, it stays at 2 with a total of
    // 10.
    std::lock_guard lock(mutex_);
    ++live_.progress;
  }
  return true;
}

void HotUpdateCheckSumTask::Run() {
  std::error_code error;
  if (!fs::is_regular_file(diffFilePath, error)) return Finish(-1, "no diff file");
  if (!fs::is_directory(updatePath, error)) return Finish(-1, "no hotupdate dir");
  try {
    const bool passed = Verify();
    {
      // This lock must end before Finish, which takes the same non-recursive mutex.
      std::lock_guard lock(mutex_);
      if (live_.status != 0) return;  // refused before hashing (signature)
    }
    Finish(passed ? 1 : -1, passed ? "" : "checksum failed");
    Log::debugFormat("checksum#result#{0}", passed ? "True" : "False");
  } catch (const std::exception& e) {
    Log::error("check hotupdate checksum error", e);
    Finish(-1, e.what());
    Log::debugFormat("checksum#result#{0}", "error");
  }
}

std::shared_ptr<HotUpdateCheckSumTask> HotUpdateUtil::HotUpdateCheckSum(const std::string& diffFilePath,
                                                                        const std::string& updatePath,
                                                                        bridge::LuaFunction callback) {
  // Copying a std::function copies what it captured; through the shared pointer all copies use one
  // LuaFunction.
  auto function = std::make_shared<bridge::LuaFunction>(std::move(callback));
  auto task = std::make_shared<HotUpdateCheckSumTask>(diffFilePath, updatePath, [function] { function->Call(); });
  task->Start();
  return task;
}

}  // namespace CorvaneFramework
