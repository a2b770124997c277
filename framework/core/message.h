/*
 * Carries a notification as a name fixed at construction plus a body and a type that can be
 * replaced later. Code that handles notifications can work through the abstract interface, while
 * the concrete class holds the three values itself.
 */
#pragma once

#include <optional>
#include <string>

#include "framework/core/object_text.h"

namespace CorvaneFramework {

// A notification: a name, an optional type text and an optional body.
class IMessage {
 public:
  virtual ~IMessage() = default;
  virtual const std::string& Name() const = 0;
  // Getters hand out references into the message, so a reference must not outlive it, and a later
  // setter call changes what it shows.
  virtual const Object& Body() const = 0;
  virtual void Body(Object body) = 0;
  virtual const std::optional<std::string>& Type() const = 0;
  virtual void Type(std::optional<std::string> type) = 0;
  virtual std::string ToString() const = 0;
};

class Message : public IMessage {
 public:
  explicit Message(std::string name);
  Message(std::string name, Object body);
  Message(std::string name, Object body, std::optional<std::string> type);

  const std::string& Name() const override { return m_name; }
  const Object& Body() const override { return m_body; }
  void Body(Object body) override { m_body = std::move(body); }
  const std::optional<std::string>& Type() const override { return m_type; }
  void Type(std::optional<std::string> type) override { m_type = std::move(type); }
  std::string ToString() const override;

 private:
  std::string m_name;
  std::optional<std::string> m_type;
  Object m_body;
};

}  // namespace CorvaneFramework
