#include "bridge/json_module.h"

namespace bridge::detail {

int OpenJson(lua_State* L) {
  lua_newtable(L);
  return 1;
}

}  // namespace bridge::detail
