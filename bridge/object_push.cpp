/*
 * Defines object pushers that refuse every call: each throws std::logic_error naming the C++ type
 * it was given and leaves the Lua stack untouched. The state, the object and its owner are
 * ignored.
 */
#include <stdexcept>
#include <string>

#include "bridge/lua_arg.h"

namespace bridge::detail {

void PushSharedObject(lua_State*, std::type_index staticType, const std::type_info*, std::shared_ptr<void>) {
  throw std::logic_error(std::string("no class registered for ") + staticType.name());
}

void PushBorrowedObject(lua_State*, std::type_index staticType, const std::type_info*, void*) {
  throw std::logic_error(std::string("no class registered for ") + staticType.name());
}

void PushRegisteredValue(lua_State*, std::type_index type, const void*) {
  throw std::logic_error(std::string("no value type registered for ") + type.name());
}

}  // namespace bridge::detail
