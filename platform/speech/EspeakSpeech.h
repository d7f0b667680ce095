#pragma once
// Speech through espeak-ng, offline: one thread of its own speaks each request
// into a WAV file in a cache folder, and the main thread is told through its
// event queue. A text spoken before is found in the cache and not spoken again;
// the cache keeps only its newest files up to a size.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/Speech.h"
#include "platform/core/EventQueue.h"

namespace platform {

class EspeakSpeech final : public Speech {
 public:
  static constexpr std::uintmax_t kCacheBytes = 32u << 20;

  /// Results are posted to `mainQueue`; files go to `cacheDir`, made when first needed.
  EspeakSpeech(EventQueue& mainQueue, std::filesystem::path cacheDir,
               std::uintmax_t cacheBytes = kCacheBytes);
  ~EspeakSpeech() override;
  EspeakSpeech(const EspeakSpeech&) = delete;
  EspeakSpeech& operator=(const EspeakSpeech&) = delete;

  void synthesise(std::string text, std::string voice, std::function<void(SpeechResult)> done,
                  Scope* scope) override;
  bool busy() const override { return unposted_.load() > 0; }

  /// Where a text in a voice is kept: the same text always has the same file.
  std::filesystem::path fileFor(const std::string& text, const std::string& voice) const;

 private:
  struct Job {
    std::uint64_t id;
    std::string text, voice;
    std::shared_ptr<std::atomic<bool>> cancelled;
  };
  /// What the main thread keeps of a request until its result comes.
  struct Waiting {
    std::function<void(SpeechResult)> done;
    std::shared_ptr<std::atomic<bool>> cancelled;
    ScopedWork work;
  };

  void run();
  SpeechResult speak(const Job& job);
  void prune(const std::filesystem::path& keep);
  void finished(std::uint64_t id, SpeechResult result);

  EventQueue& queue_;
  std::filesystem::path cacheDir_;
  std::uintmax_t cacheBytes_;
  std::shared_ptr<bool> alive_;

  // Main thread only.
  std::map<std::uint64_t, Waiting> waiting_;
  std::uint64_t nextId_ = 1;

  // Shared with the speaking thread.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;
  /// Requests taken whose results are not posted yet.
  std::atomic<int> unposted_{0};
};

}  // namespace platform
