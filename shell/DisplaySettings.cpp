/*
 * Fills one settings value and hands it to the stage in a single call, keeping no state of its
 * own.
 */
#include "shell/DisplaySettings.h"

#include "platform/display/Stage.h"

namespace golvix {

void applyGameDisplaySettings(platform::Stage& stage) {
  platform::DisplaySettings s;
  s.quality = platform::DisplaySettings::Quality::Medium;
  s.align = platform::DisplaySettings::Align::TopLeft;
  s.scale = platform::DisplaySettings::Scale::ExactFit;
  stage.applyDisplaySettings(s);
}

}  // namespace golvix
