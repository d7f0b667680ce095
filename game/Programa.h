#pragma once
// What Golvix tells the runtime about itself: its name, its first screen, its
// screens' behaviours and its settings.

#include "platform/app/Application.h"

namespace golvix {

/// The setting that holds the ranking service's base address.
inline constexpr const char* kAjusteEnderecoRanking = "ranking-url";
inline constexpr const char* kEnderecoRankingPadrao = "http://127.0.0.1:8765/";

/// The program as the runtime runs it; `comportamentos` must outlive the run.
platform::ProgramInfo programaGolvix(const platform::BehaviourTable& comportamentos);

}  // namespace golvix
