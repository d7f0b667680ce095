#pragma once
// What the benchmarks share: a network that never answers (they measure
// nothing of the network), the game's behaviour table, and their statistics.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/Comportamentos.h"
#include "platform/net/HttpClient.h"

namespace bench {

inline const platform::BehaviourTable& behaviours() {
  static const platform::BehaviourTable table = golvix::comportamentosDoJogo();
  return table;
}

/// The value at fraction p of the samples (0.5 the median); 0 for none.
inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  auto at = v.begin() + static_cast<std::ptrdiff_t>(
                            std::min(v.size() - 1, static_cast<std::size_t>(p * v.size())));
  std::nth_element(v.begin(), at, v.end());
  return *at;
}
inline double median(const std::vector<double>& v) {
  return percentile(v, 0.5);
}
inline double p95(const std::vector<double>& v) {
  return percentile(v, 0.95);
}

class NoNetwork final : public platform::HttpClient {
 public:
  void post(const std::string&, std::function<void(const platform::HttpResponse&)>,
            platform::Scope*) override {}
};

}  // namespace bench
