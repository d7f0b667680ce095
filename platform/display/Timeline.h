#pragma once
// What a clip's timeline holds: its frames, labels and frame events, and the
// key frames of its children. Shared by every clip made from one symbol.

#include <climits>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ease.h"

namespace platform {

class Element;

struct KeyFrame {
  int frame = 1;
  std::optional<double> x, y, scaleX, scaleY, rotation, alpha;
  Ease ease = Ease::Linear;
  bool hold = false;  ///< jump to the next key instead of moving towards it
};

/// One child's life on its parent's timeline.
struct Track {
  int from = 1;
  int to = INT_MAX;
  std::vector<KeyFrame> keys;  ///< sorted by frame

  bool presentAt(int frame) const { return frame >= from && frame <= to; }
  /// Sets the keyed values of `e` for that frame.
  void apply(Element& e, int frame) const;
};

/// A frame event written in a module file.
struct FrameAction {
  enum class Kind { Stop, Play, GotoAndStop, GotoAndPlay, Show, Hide, Call };
  Kind kind = Kind::Stop;
  std::string target;  ///< element name; empty for the clip itself
  std::string arg;     ///< frame number or label for gotos, action name for Call

  /// Parses "stop", "gotoAndPlay 2", "mvRede.play", "call nome"; false on nonsense.
  static bool parse(const std::string& text, FrameAction& out);
};

struct Timeline {
  int frames = 1;
  bool autoplay = true;
  std::map<std::string, int, std::less<>> labels;
  std::map<int, std::vector<FrameAction>> events;
  std::deque<Track> tracks;  ///< stable addresses: children point at theirs
};

}  // namespace platform
