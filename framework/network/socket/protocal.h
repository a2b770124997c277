#pragma once

#include <cstdint>

namespace CorvaneFramework {

// The codes that socket events and status checks hand to scripts.
struct Protocal {
  static constexpr int32_t Connect = 101;
  static constexpr int32_t Exception = 102;
  static constexpr int32_t Disconnect = 103;
  static constexpr int32_t Message = 104;
  static constexpr int32_t ConnectFail = 105;
  static constexpr int32_t CONN_OK = 10000;
  static constexpr int32_t CONN_NoTcpClient = 10001;
  static constexpr int32_t CONN_NoNetwork = 10002;
  static constexpr int32_t CONN_NotConnected = 10003;
};

}  // namespace CorvaneFramework
