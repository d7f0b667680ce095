// Reading the frame events of module files. Kept apart from the timeline's
// playback, so that the module file parser builds without the display tree (its
// fuzz target does).

#include <sstream>

#include "platform/display/Timeline.h"

namespace platform {

bool FrameAction::parse(const std::string& text, FrameAction& out) {
  std::istringstream in(text);
  std::string head, arg;
  in >> head;
  std::getline(in >> std::ws, arg);
  if (head.empty()) return false;
  out = FrameAction{};
  if (head == "call") {
    if (arg.empty()) return false;
    out.kind = Kind::Call;
    out.arg = arg;
    return true;
  }
  std::string verb = head;
  if (auto dot = head.rfind('.'); dot != std::string::npos) {
    out.target = head.substr(0, dot);
    verb = head.substr(dot + 1);
    if (out.target.empty()) return false;
  }
  out.arg = arg;
  if (verb == "stop")
    out.kind = Kind::Stop;
  else if (verb == "play")
    out.kind = Kind::Play;
  else if (verb == "gotoAndStop")
    out.kind = Kind::GotoAndStop;
  else if (verb == "gotoAndPlay")
    out.kind = Kind::GotoAndPlay;
  else if (verb == "show")
    out.kind = Kind::Show;
  else if (verb == "hide")
    out.kind = Kind::Hide;
  else
    return false;
  bool needsArg = out.kind == Kind::GotoAndStop || out.kind == Kind::GotoAndPlay;
  return needsArg == !out.arg.empty();
}

}  // namespace platform
