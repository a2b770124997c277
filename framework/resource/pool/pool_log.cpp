/*
 * Filters and writes the pools' debug records, and makes type names readable with the C++ ABI
 * demangler.
 */
#include "framework/resource/pool/pool_log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "framework/log/log.h"

namespace CorvaneFramework::ObjectPool {

bool PoolDebugEnabled() {
  return Log::Instance().GetLogLevel() <= Log::DEBUG;
}

void PoolDebug(const std::string& message) {
  Log::debug(message);
}

std::string PoolTypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates with malloc, hence std::free; if it fails, the raw name is returned.
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace CorvaneFramework::ObjectPool
