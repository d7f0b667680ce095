#pragma once
// The code bound to a module's root element, as the display tree sees it: it
// owns a scope that stops everything it runs, answers the frame events that
// call it by name, and knows its root.

#include <string_view>

#include "platform/core/Scope.h"

namespace platform {

class Element;

class Behaviour {
 public:
  virtual ~Behaviour() = default;
  virtual Scope& scope() = 0;
  virtual Element& root() const = 0;
  /// Runs the action a frame event names; false when there is none (or the
  /// behaviour is stopped).
  virtual bool invokeAction(std::string_view name) = 0;
};

}  // namespace platform
