#pragma once
// What the benchmarks share: a network that never answers (they measure
// nothing of the network).

#include <functional>
#include <string>

#include "platform/net/HttpClient.h"

namespace bench {

class NoNetwork final : public platform::HttpClient {
 public:
  void post(const std::string&, std::function<void(const platform::HttpResponse&)>,
            platform::Scope*) override {}
};

}  // namespace bench
