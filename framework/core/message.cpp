/*
 * Builds a notification through one constructor that the shorter ones delegate to, and renders it
 * as text.
 */
#include "framework/core/message.h"

namespace CorvaneFramework {

Message::Message(std::string name) : Message(std::move(name), Object{}, std::nullopt) {}

Message::Message(std::string name, Object body) : Message(std::move(name), std::move(body), std::nullopt) {}

Message::Message(std::string name, Object body, std::optional<std::string> type)
    : m_name(std::move(name)), m_type(std::move(type)), m_body(std::move(body)) {}

// With name "StartUp" and neither body nor type, the lines after the name read "Body:null" and
// "Type:null".
std::string Message::ToString() const {
  return "Notification Name: " + m_name + "\nBody:" + ObjectToString(m_body) +
         "\nType:" + (m_type ? *m_type : std::string("null"));
}

}  // namespace CorvaneFramework
