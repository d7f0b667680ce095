#pragma once
// SDL's process-wide start, done once before any SDL back end opens.

namespace platform {

/// Tells SDL the program's own main runs it and starts its event system.
void startSdl();

}  // namespace platform
