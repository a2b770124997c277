#pragma once

// A small binding in the shape every <subsystem>_bindings.cpp uses: plain C++ classes, a static class,
// inheritance, overloads, out-results, callbacks, byte strings and read-only/write-only properties.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/lua_function.h"

namespace bridge {
class Binder;
}

namespace example {

class Shape {
 public:
  virtual ~Shape() = default;
  virtual std::string Kind() const { return "shape"; }
  double Area() const { return width * height; }
  double width = 1;
  double height = 1;
};

class Square : public Shape {
 public:
  explicit Square(double side) {
    width = side;
    height = side;
  }
  std::string Kind() const override { return "square"; }
  double Side() const { return width; }
};

class Account {
 public:
  Account() = default;
  Account(std::string owner, int balance) : owner_(std::move(owner)), balance_(balance) {}

  const std::string& Owner() const { return owner_; }
  int Balance() const { return balance_; }
  void SetPin(int pin) { pin_ = pin; }
  bool CheckPin(int pin) const { return pin == pin_; }
  int Id() const { return id_; }
  void SetId(int id) { id_ = id; }

  // Overloads picked by argument count and type.
  int Deposit(int amount) {
    if (amount < 0) throw std::invalid_argument("deposit must not be negative");
    return balance_ += amount;
  }
  int Deposit(const std::string& amountText) { return Deposit(std::stoi(amountText)); }
  int Deposit(int amount, int times) { return Deposit(amount * times); }

  // Out-results come back as extra return values.
  bool Split(int parts, int& each, int& rest) const {
    if (parts <= 0) return false;
    each = balance_ / parts;
    rest = balance_ % parts;
    return true;
  }

  // Callbacks from Lua, kept and called later, as timers and socket clients do.
  void OnChange(std::function<void(int, const std::string&)> callback) { onChange_ = std::move(callback); }
  void SetListener(bridge::LuaFunction listener) { listener_ = std::move(listener); }
  void Notify() {
    if (onChange_) onChange_(balance_, owner_);
    listener_.Call(balance_, owner_);
  }

  std::vector<std::string> tags;

 private:
  std::string owner_;
  int balance_ = 0;
  int pin_ = 0;
  int id_ = 0;
  std::function<void(int, const std::string&)> onChange_;
  bridge::LuaFunction listener_;
};

// A static class of helpers.
struct Bytes {
  static std::vector<std::uint8_t> Reverse(std::vector<std::uint8_t> data) {
    return {data.rbegin(), data.rend()};
  }
  static std::size_t Count(std::span<const std::uint8_t> data, int value) {
    return static_cast<std::size_t>(std::count(data.begin(), data.end(), static_cast<std::uint8_t>(value)));
  }
  static std::map<std::string, int> Histogram(const std::vector<std::string>& words) {
    std::map<std::string, int> out;
    for (const auto& w : words) ++out[w];
    return out;
  }
  static int level;
};

void RegisterExampleBindings(bridge::Binder& binder);

}  // namespace example
