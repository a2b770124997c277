#pragma once

#include "framework/core/message.h"

namespace CorvaneFramework {

class IView {
 public:
  IView() = default;
  IView(const IView&) = default;
  IView& operator=(const IView&) = default;
  // A view that goes away takes its message list with it, so the controller never calls a dead view.
  virtual ~IView();
  virtual void OnMessage(IMessage& message) = 0;
};

}  // namespace CorvaneFramework
