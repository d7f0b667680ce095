#pragma once

namespace platform {
class Stage;
}

namespace golvix {
/// Medium quality, anchored top-left, stretched to fill the window exactly: the
/// settings every screen of the game asks for when it starts.
void applyGameDisplaySettings(platform::Stage& stage);
}  // namespace golvix
