#pragma once
// What Golvix tells the runtime about itself: its name, its first screen, its
// screens' behaviours and its settings.

#include "platform/app/Application.h"

namespace golvix {

/// The program as the runtime runs it; `comportamentos` must outlive the run.
platform::ProgramInfo programaGolvix(const platform::BehaviourTable& comportamentos);

}  // namespace golvix
