#pragma once
// The highest total a child can earn, worked out from the game's scoring, so that a
// recording above it can only be forged.

#include <algorithm>

namespace rank {

/// Questions in a phase; each right answer is worth a point.
inline constexpr int kQuestionsPerPhase = 30;
/// Ten right answers in a row make a star worth 20 points; 30 questions hold three such runs.
inline constexpr int kStarsPerPhase = kQuestionsPerPhase / 10;
inline constexpr int kStarBonus = 20;
/// The phase clock's remaining whole seconds are added at the phase end; it starts at 60.
inline constexpr int kMaxTimeBonus = 60;
/// A phase started at question 1 with every answer right: 30 + 3 x 20 + 60. A phase
/// resumed at a later question after the error button starts from the points the
/// phase began with and asks fewer questions, so it earns less.
inline constexpr int kMaxPhase = kQuestionsPerPhase + kStarsPerPhase * kStarBonus + kMaxTimeBonus;
/// A part's points run on through its four phases.
inline constexpr int kPhasesPerPart = 4;
inline constexpr int kMaxPartPlayed = kPhasesPerPart * kMaxPhase;
/// The teachers' shortcut sets a part's points to 30 plus the time bonus, or to 303
/// plus the time bonus in the last phase of division, whatever they were before.
inline constexpr int kMaxPartShortcut = 303 + kMaxTimeBonus;
inline constexpr int kMaxPart = std::max(kMaxPartPlayed, kMaxPartShortcut);
/// The ranking total is the sum of the four parts' points.
inline constexpr int kParts = 4;
inline constexpr int kMaxPontos = kParts * kMaxPart;

static_assert(kMaxPhase == 150 && kMaxPart == 600 && kMaxPontos == 2400);

}  // namespace rank
