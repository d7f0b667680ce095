#pragma once
// Eases are pure functions of t in [0, 1] with f(0) = 0 and f(1) = 1.

#include <string_view>

namespace platform {

enum class Ease { Linear, In, Out, InOut, ElasticOut, BounceOut, BackOut };

double applyEase(Ease ease, double t);
/// The common elastic-out curve, amplitude 1, period 0.3 of the duration.
double elasticOut(double t);
double bounceOut(double t);
/// Parses the names used in module files ("linear", "in", "out", "inout",
/// "elastic", "bounce", "back"); unknown names give Linear and false.
bool parseEase(std::string_view name, Ease& out);

}  // namespace platform
