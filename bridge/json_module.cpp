/*
 * Converts between Lua values and JSON text, with an nlohmann Json tree as the middle step.
 * Encoding walks the Lua stack into a tree and dumps it; decoding parses text into a tree and
 * pushes it back as Lua values. Failures inside the conversion are C++ exceptions, which the two
 * body functions turn into a message on the stack and a result of -1. Only then do the entry
 * points call lua_error, which may jump past C++ destructors and so must not run while strings or
 * trees are alive.
 */
#include "bridge/json_module.h"

#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

namespace bridge::detail {

namespace {
using Json = nlohmann::json;

// Bounds the recursion in both directions. The outermost value has depth 0, so depth 512 still
// passes and 513 is refused, which also ends a table that contains itself.
constexpr int kMaxDepth = 512;

// json.null: a value distinct from nil, so arrays with holes and explicit nulls survive a round trip.
void PushNull(lua_State* L) {
  lua_pushlightuserdata(L, nullptr);
}
bool IsNull(lua_State* L, int index) {
  return lua_islightuserdata(L, index) && !lua_touserdata(L, index);
}

// Used by Encode and Push alike. It does not derive from std::exception, so each body needs a
// separate catch for it.
struct EncodeError {
  std::string message;
};

// True when the keys are exactly 1 to length. Keys are distinct, so as many whole keys within that
// range as the length leave no gap: {10, 20, 30} has length 3 and count 3. The index must be
// absolute, since the traversal pushes onto the stack.
bool IsArray(lua_State* L, int index, size_t& length) {
  length = lua_objlen(L, index);
  size_t count = 0;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    // Drops the value but leaves the key on top, where lua_next needs it. The early returns pop
    // the key too, to keep the stack balanced.
    lua_pop(L, 1);
    // Tests the real type because lua_tonumber would also accept a string key such as "1".
    if (lua_type(L, -1) != LUA_TNUMBER) {
      lua_pop(L, 1);
      return false;
    }
    const lua_Number key = lua_tonumber(L, -1);
    if (key < 1 || key != std::floor(key) || key > static_cast<lua_Number>(length)) {
      lua_pop(L, 1);
      return false;
    }
    ++count;
  }
  // An empty table counts as no array, so it is encoded as {}.
  return count == length && length > 0;
}

Json Encode(lua_State* L, int index, int depth) {
  if (depth > kMaxDepth) throw EncodeError{"nesting too deep (a table that contains itself?)"};
  switch (lua_type(L, index)) {
    case LUA_TNIL:
      return nullptr;
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER: {
      const lua_Number n = lua_tonumber(L, index);
      if (!std::isfinite(n)) throw EncodeError{"cannot encode a non-finite number"};
      // Whole numbers below 2^53 in magnitude are stored as integers, so 3 is written as 3 and not
      // 3.0. Larger ones stay doubles.
      if (n == std::floor(n) && std::fabs(n) < 9007199254740992.0) return static_cast<std::int64_t>(n);
      return n;
    }
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      return std::string(text, length);
    }
    case LUA_TLIGHTUSERDATA:
      if (IsNull(L, index)) return nullptr;
      break;
    case LUA_TTABLE: {
      // Makes a relative index absolute, because the pushes below would shift it: with 5 values on
      // the stack, -1 becomes 5.
      const int table = index < 0 ? lua_gettop(L) + index + 1 : index;
      // Each level keeps a key and a value on the stack while it recurses, plus a copy of a
      // numeric key for a moment.
      if (!lua_checkstack(L, 4)) throw EncodeError{"nesting too deep"};
      size_t length = 0;
      if (IsArray(L, table, length)) {
        Json array = Json::array();
        for (size_t i = 1; i <= length; ++i) {
          lua_rawgeti(L, table, static_cast<int>(i));
          array.push_back(Encode(L, -1, depth + 1));
          lua_pop(L, 1);
        }
        return array;
      }
      Json object = Json::object();
      lua_pushnil(L);
      while (lua_next(L, table)) {
        std::string key;
        if (lua_type(L, -2) == LUA_TSTRING) {
          size_t keyLength = 0;
          const char* text = lua_tolstring(L, -2, &keyLength);
          key.assign(text, keyLength);
        } else if (lua_type(L, -2) == LUA_TNUMBER) {
          // Convert a copy: converting the key in place would break the traversal.
          lua_pushvalue(L, -2);
          key = lua_tostring(L, -1);
          lua_pop(L, 1);
        } else {
          throw EncodeError{std::string("cannot encode a table key of type ") + luaL_typename(L, -2)};
        }
        // The default Json object sorts its keys, so the output order does not follow the table's
        // traversal.
        object[key] = Encode(L, -1, depth + 1);
        lua_pop(L, 1);
      }
      return object;
    }
    default:
      break;
  }
  throw EncodeError{std::string("cannot encode a value of type ") + luaL_typename(L, index)};
}

// Leaves exactly one new value on the stack. If it throws, half-built tables remain, and
// DecodeBody clears them.
void Push(lua_State* L, const Json& value, int depth) {
  if (!lua_checkstack(L, 4) || depth > kMaxDepth) throw EncodeError{"nesting too deep"};
  switch (value.type()) {
    case Json::value_t::null:
      PushNull(L);
      break;
    case Json::value_t::boolean:
      lua_pushboolean(L, value.get<bool>());
      break;
    case Json::value_t::number_integer:
      // A Lua number held as a double is exact for integers only up to 2^53; larger ones are
      // rounded.
      lua_pushnumber(L, static_cast<lua_Number>(value.get<std::int64_t>()));
      break;
    case Json::value_t::number_unsigned:
      lua_pushnumber(L, static_cast<lua_Number>(value.get<std::uint64_t>()));
      break;
    case Json::value_t::number_float:
      lua_pushnumber(L, value.get<double>());
      break;
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      lua_pushlstring(L, text.data(), text.size());
      break;
    }
    case Json::value_t::array: {
      lua_createtable(L, static_cast<int>(value.size()), 0);
      int i = 1;
      for (const auto& item : value) {
        Push(L, item, depth + 1);
        // Pops the item into the table below it. A JSON null arrives as json.null, so [null, 5]
        // still fills slots 1 and 2.
        lua_rawseti(L, -2, i++);
      }
      break;
    }
    case Json::value_t::object: {
      lua_createtable(L, 0, static_cast<int>(value.size()));
      for (const auto& [key, item] : value.items()) {
        lua_pushlstring(L, key.data(), key.size());
        Push(L, item, depth + 1);
        lua_rawset(L, -3);
      }
      break;
    }
    default:
      lua_pushnil(L);
      break;
  }
}

// The bodies never raise Lua errors; the entry points raise after they return.
int EncodeBody(lua_State* L) noexcept {
  std::string error;
  try {
    // Read before lua_settop drops the second argument. A missing argument counts as false and
    // gives compact output.
    const bool pretty = lua_toboolean(L, 2) != 0;
    lua_settop(L, 1);
    // An indent of -1 puts everything on one line. The replace handler substitutes invalid UTF-8
    // where the default would throw, since Lua strings may hold arbitrary bytes.
    const std::string text =
        Encode(L, 1, 0).dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
  } catch (const EncodeError& e) {
    error = "json.encode: " + e.message;
  } catch (const std::exception& e) {
    error = std::string("json.encode: ") + e.what();
  }
  lua_pushlstring(L, error.data(), error.size());
  return -1;
}

int DecodeBody(lua_State* L) noexcept {
  std::string error;
  try {
    // Checks the type itself because lua_tolstring would also convert a number.
    if (lua_type(L, 1) != LUA_TSTRING) {
      error = std::string("json.decode: expected string, got ") + luaL_typename(L, 1);
    } else {
      size_t length = 0;
      const char* text = lua_tolstring(L, 1, &length);
      const Json value = Json::parse(text, text + length);
      lua_settop(L, 1);
      Push(L, value, 0);
      return 1;
    }
  } catch (const Json::parse_error& e) {
    error = std::string("json.decode: ") + e.what();
  } catch (const EncodeError& e) {
    error = "json.decode: " + e.message;
  } catch (const std::exception& e) {
    error = std::string("json.decode: ") + e.what();
  }
  // Discards whatever Push had built before it failed, so the message ends up directly above the
  // argument.
  lua_settop(L, 1);
  lua_pushlstring(L, error.data(), error.size());
  return -1;
}

// lua_error raises the message on top of the stack and does not return; by now the body's C++
// objects are gone.
int JsonEncode(lua_State* L) {
  const int n = EncodeBody(L);
  return n < 0 ? lua_error(L) : n;
}

int JsonDecode(lua_State* L) {
  const int n = DecodeBody(L);
  return n < 0 ? lua_error(L) : n;
}
}  // namespace

// Leaves the module table as the single result. Light userdata compare by address, so scripts can
// test a decoded value against json.null with ==.
int OpenJson(lua_State* L) {
  lua_newtable(L);
  lua_pushcfunction(L, JsonEncode);
  lua_setfield(L, -2, "encode");
  lua_pushcfunction(L, JsonDecode);
  lua_setfield(L, -2, "decode");
  PushNull(L);
  lua_setfield(L, -2, "null");
  return 1;
}

}  // namespace bridge::detail
