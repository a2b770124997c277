#pragma once

#include <string>
#include <typeinfo>

namespace CorvaneFramework::ObjectPool {

// The pools' only contact with the logger: debug records, built only when debug records are kept.
bool PoolDebugEnabled();
void PoolDebug(const std::string& message);
// Readable name of a type, for objects that have no text form of their own.
std::string PoolTypeName(const std::type_info& type);

}  // namespace CorvaneFramework::ObjectPool
