/*
 * Records the request, writes a mono 16-bit WAV of zero samples unless failing is set, and posts
 * the outcome to the event queue, so the call-back runs later and not inside synthesise. Failed
 * requests are recorded too and also answer through the queue. readingAloud hands the game a
 * factory that builds the fake on the game's own queue and reports its address.
 */
#include "tests/support/FakeSpeech.h"

#include <fstream>

namespace golvix::test {

using namespace platform;

namespace {
void putLe(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

FakeSpeech::FakeSpeech(EventQueue& queue) : queue_(queue) {}

void FakeSpeech::synthesise(std::string text, std::string voice,
                            std::function<void(SpeechResult)> done, Scope* scope) {
  requests.push_back({text, voice});
  SpeechResult r;
  if (failing) {
    r.error = "no voice";
  } else {
    r.file = dir_.path() / ("fala" + std::to_string(files_++) + ".wav");
    constexpr std::uint32_t rate = 8000;
    // The length follows the byte count: 10 bytes give 10 * 60 * 8000 / 1000 = 4800 samples, or
    // 0.6 seconds.
    std::uint32_t samples = static_cast<std::uint32_t>(text.size()) * kMsPerCharacter * rate / 1000;
    std::ofstream out(r.file, std::ios::binary);
    out << "RIFF";
    putLe(out, 36 + samples * 2, 4);
    out << "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2);
    putLe(out, 1, 2);
    putLe(out, rate, 4);
    putLe(out, rate * 2, 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    out << "data";
    putLe(out, samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i) putLe(out, 0, 2);
  }
  auto alive = scope ? scope->aliveFlag() : std::shared_ptr<const bool>();
  queue_.post(
      [done = std::move(done), r, weak = std::weak_ptr<const bool>(alive), scoped = !!scope] {
        // An empty flag looks like an expired one, so scoped tells a request without a scope,
        // which is answered, from one whose scope is gone, which is dropped.
        auto a = weak.lock();
        if (scoped && !(a && *a)) return;
        done(r);
      });
}

TestGameOptions readingAloud(FakeSpeech** out, bool on) {
  TestGameOptions o;
  o.settings.set("read-aloud", on ? "yes" : "no");
  o.speech = [out](EventQueue& q) {
    auto s = std::make_unique<FakeSpeech>(q);
    if (out) *out = s.get();
    return s;
  };
  return o;
}

}  // namespace golvix::test
