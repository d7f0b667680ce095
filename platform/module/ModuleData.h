#pragma once
// A module file as read: element descriptions, the library of symbols and the
// behaviour's name. Immutable once read and shared by everything built from it.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Element.h"
#include "platform/display/FontSource.h"
#include "platform/display/Timeline.h"

namespace platform {

class SvgDocument;

struct ElementDef {
  std::string name;
  std::string symbol;
  ElementKind kind = ElementKind::Clip;
  std::optional<double> x, y, scaleX, scaleY, rotation, alpha;
  std::optional<bool> visible, mouse, hand;
  int trackIndex = -1;  ///< index into the parent's timeline tracks

  // art
  std::shared_ptr<const SvgDocument> art;
  std::filesystem::path artPath;
  /// The picture's extent and click area: its SVG's viewBox, or, when the SVG
  /// cannot be read, the viewBox the module file states (empty when it states none).
  Rect artBox;
  // shape
  double width = 0, height = 0, radius = 0, fillAlpha = 1;
  std::uint32_t fill = 0xFFFFFF;
  bool hasSize = false;
  // text and input
  std::string text;
  TextStyle style;
  bool multiline = false, wrap = false, readOnly = false;
  std::string restrict;
  int maxChars = 0;
  std::optional<std::uint32_t> background, border;
  // scroll bar
  std::string target;
  // clip
  std::shared_ptr<Timeline> timeline;

  std::vector<ElementDef> children;
};

struct ModuleData {
  std::string behaviour;
  std::filesystem::path file;
  ElementDef root;
  std::map<std::string, ElementDef, std::less<>> library;
};

}  // namespace platform
