#include "tests/bridge/example_bindings.h"

#include <algorithm>

#include "bridge/binder.h"

namespace example {

int Bytes::level = 1;

void RegisterExampleBindings(bridge::Binder& binder) {
  binder.Class<Shape>("Example.Geometry.Shape")
      .Constructor<>()
      .Method("Kind", &Shape::Kind)
      .Method("Area", &Shape::Area)
      .Field("width", &Shape::width)
      .Field("height", &Shape::height);

  binder.Class<Square, Shape>("Example.Geometry.Square")
      .Constructor<double>()
      .Property("side", &Square::Side);

  binder.Class<Account>("Example.Account")
      .Constructor<>()
      .Constructor<std::string, int>()
      .Property("owner", &Account::Owner)             // read-only
      .Property("balance", &Account::Balance)         // read-only
      .WriteOnly("pin", &Account::SetPin)             // write-only
      .Property("id", &Account::Id, &Account::SetId)  // read/write
      .Field("tags", &Account::tags)                  // a list as a table
      .Method("CheckPin", &Account::CheckPin)
      .Method("Deposit", static_cast<int (Account::*)(int)>(&Account::Deposit))
      .Method("Deposit", static_cast<int (Account::*)(const std::string&)>(&Account::Deposit))
      .Method("Deposit", static_cast<int (Account::*)(int, int)>(&Account::Deposit))
      // Out-results are declared: each bridge::Out<T> reads no argument and comes back as an extra result.
      .Method("Split",
              [](const Account& a, int parts, bridge::Out<int> each, bridge::Out<int> rest) {
                return a.Split(parts, *each, *rest);
              })
      .Method("OnChange", &Account::OnChange)
      .Method("SetListener", &Account::SetListener)
      .Method("Notify", &Account::Notify)
      // A helper that exists only for scripts: a callable taking the object first.
      .Method("Describe", [](const Account& a) { return a.Owner() + ":" + std::to_string(a.Balance()); });

  binder.StaticClass("Example.Bytes")
      .Function("Reverse", &Bytes::Reverse)
      .Function("Count", &Bytes::Count)
      .Function("Histogram", &Bytes::Histogram)
      .Function("Fail", []() -> int { throw std::runtime_error("helper failed: on purpose"); })
      // Integers of every width, as scripts pass offsets, ids and masks.
      .Function("Wide", [](std::int64_t v) { return std::to_string(v); })
      .Function("Unsigned", [](std::uint32_t v) { return std::to_string(v); })
      .Function("Small", [](std::int16_t v) { return std::to_string(v); })
      .StaticField("level", &Bytes::level)
      .StaticWriteOnly("sink", [](int value) { Bytes::level = value; })
      .Constant("VERSION", std::string("1.0"));
}

}  // namespace example
