#include "framework/network/socket/network_manager.h"

#include "framework/core/app_const.h"
#include "framework/log/log.h"
#include "framework/network/socket/shared_byte_buf_pool.h"

namespace CorvaneFramework {

void NetworkManager::OnDestroy() {
  Log::info("~NetworkManager was destroy");
}

// The shared pool lives with the byte buffers; AppConst only names it for scripts and callers.
std::shared_ptr<CorvaneFramework::ByteBufPool> AppConst::ByteBufPool() {
  return GetSharedByteBufPool();
}

void AppConst::ByteBufPool(std::shared_ptr<CorvaneFramework::ByteBufPool> pool) {
  SetSharedByteBufPool(std::move(pool));
}

}  // namespace CorvaneFramework
