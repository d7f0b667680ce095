#include "platform/speech/EspeakSpeech.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/OpenedLibrary.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A little slower than espeak's usual 175 words a minute: the listeners are
// children, some of whom read slowly.
constexpr int kWordsPerMinute = 160;
// Spoken files are brought to about the loudness of the game's other sounds,
// without clipping.
constexpr double kTargetRms = 0.1;
constexpr double kPeakLimit = 0.89;
// Part of every file name: files made with other settings are not reused.
constexpr const char* kFormat = "1";

// espeak-ng calls back on the thread that asked it to speak, which is always
// the speaking thread; what it fills lives there.
thread_local std::vector<short>* tSamples = nullptr;
thread_local const std::atomic<bool>* tCancelled = nullptr;

int collect(short* wav, int count, espeak_EVENT*) {
  if (tCancelled && tCancelled->load()) return 1;  // stops the synthesis
  if (wav && count > 0 && tSamples) tSamples->insert(tSamples->end(), wav, wav + count);
  return 0;
}

std::uint64_t fnv1a(std::string_view s, std::uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

void putLe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

/// A 16-bit mono PCM WAV file.
bool writeWav(const fs::path& file, const std::vector<short>& samples, int rate) {
  std::string head = "RIFF";
  auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  putLe(head, 36 + dataBytes, 4);
  head += "WAVEfmt ";
  putLe(head, 16, 4);
  putLe(head, 1, 2);  // PCM
  putLe(head, 1, 2);  // mono
  putLe(head, static_cast<std::uint32_t>(rate), 4);
  putLe(head, static_cast<std::uint32_t>(rate) * 2, 4);
  putLe(head, 2, 2);
  putLe(head, 16, 2);
  head += "data";
  putLe(head, dataBytes, 4);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  std::string body;
  body.reserve(dataBytes);
  for (short s : samples) putLe(body, static_cast<std::uint16_t>(s), 2);
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  out.close();
  return static_cast<bool>(out);
}

// espeak-ng, opened when something is first read aloud rather than linked,
// which would load it and its libraries before every start.
struct Espeak {
  decltype(&::espeak_Initialize) initialize = nullptr;
  decltype(&::espeak_SetSynthCallback) setSynthCallback = nullptr;
  decltype(&::espeak_SetVoiceByName) setVoiceByName = nullptr;
  decltype(&::espeak_SetParameter) setParameter = nullptr;
  decltype(&::espeak_Synth) synth = nullptr;
  decltype(&::espeak_Cancel) cancel = nullptr;
};

const Espeak* espeak(std::string* error) {
  static OpenedOnce<Espeak> lib(
      "espeak-ng", {"libespeak-ng.so.1"}, [](const OpenedLibrary& so, Espeak& e) -> std::string {
        bool all = so.bind(e.initialize, "espeak_Initialize") &&
                   so.bind(e.setSynthCallback, "espeak_SetSynthCallback") &&
                   so.bind(e.setVoiceByName, "espeak_SetVoiceByName") &&
                   so.bind(e.setParameter, "espeak_SetParameter") &&
                   so.bind(e.synth, "espeak_Synth") && so.bind(e.cancel, "espeak_Cancel");
        return all ? "" : "espeak-ng is too old: a function is missing";
      });
  return lib.get(error);
}

/// espeak-ng is one per process, and once ended it cannot start again: it
/// starts with the first text spoken and stays until the process ends.
struct Engine {
  std::mutex mutex;  ///< one text at a time, whoever asks
  bool tried = false;
  std::string error;
  int rate = 22050;
  std::string voice;
  const Espeak* lib = nullptr;  ///< once opened
};
Engine& engine() {
  static Engine* e = new Engine;  // never destroyed: threads may speak until exit
  return *e;
}

void level(std::vector<short>& samples) {
  if (samples.empty()) return;
  double sum = 0, peak = 0;
  for (short s : samples) {
    double v = s / 32768.0;
    sum += v * v;
    peak = std::max(peak, std::fabs(v));
  }
  double rms = std::sqrt(sum / static_cast<double>(samples.size()));
  if (rms <= 0 || peak <= 0) return;
  double gain = std::min(kTargetRms / rms, kPeakLimit / peak);
  for (short& s : samples)
    s = static_cast<short>(std::clamp(std::lround(s * gain), -32768l, 32767l));
}

}  // namespace

EspeakSpeech::EspeakSpeech(EventQueue& mainQueue, fs::path cacheDir, std::uintmax_t cacheBytes)
    : queue_(mainQueue),
      cacheDir_(std::move(cacheDir)),
      cacheBytes_(cacheBytes),
      alive_(std::make_shared<bool>(true)) {}

EspeakSpeech::~EspeakSpeech() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& job : jobs_) job.cancelled->store(true);
  }
  for (auto& [id, w] : waiting_) w.cancelled->store(true);
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  alive_.reset();  // results already posted find nobody
}

fs::path EspeakSpeech::fileFor(const std::string& text, const std::string& voice) const {
  std::uint64_t h = fnv1a(kFormat);
  h = fnv1a(voice, fnv1a("\n", h));
  h = fnv1a(text, fnv1a("\n", h));
  char name[32];
  std::snprintf(name, sizeof name, "fala-%016llx.wav", static_cast<unsigned long long>(h));
  return cacheDir_ / name;
}

void EspeakSpeech::synthesise(std::string text, std::string voice,
                              std::function<void(SpeechResult)> done, Scope* scope) {
  if (scope && scope->cancelled()) return;
  std::uint64_t id = nextId_++;
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  Waiting& w = waiting_[id];
  w.done = std::move(done);
  w.cancelled = cancelled;
  w.work = ScopedWork(scope, [this, id] {
    auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    it->second.cancelled->store(true);
    waiting_.erase(it);
  });
  unposted_.fetch_add(1);
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({id, std::move(text), std::move(voice), std::move(cancelled)});
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

void EspeakSpeech::finished(std::uint64_t id, SpeechResult result) {
  auto it = waiting_.find(id);
  if (it == waiting_.end()) return;  // cancelled meanwhile
  auto done = std::move(it->second.done);
  waiting_.erase(it);
  if (done) done(std::move(result));
}

void EspeakSpeech::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (!job.cancelled->load()) {
      SpeechResult result = speak(job);
      if (!job.cancelled->load())
        queue_.post([this, alive = std::weak_ptr<bool>(alive_), id = job.id,
                     result = std::move(result)]() mutable {
          if (alive.lock()) finished(id, std::move(result));
        });
    }
    unposted_.fetch_sub(1);
  }
}

SpeechResult EspeakSpeech::speak(const Job& job) {
  fs::path file = fileFor(job.text, job.voice);
  std::error_code ec;
  if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) > 44 && !ec) {
    // Spoken before: kept as the newest of the cache.
    fs::last_write_time(file, fs::file_time_type::clock::now(), ec);
    return {file, {}};
  }
  Engine& e = engine();
  std::lock_guard lock(e.mutex);
  if (!e.tried) {
    e.tried = true;
    e.lib = espeak(&e.error);
    if (e.lib) {
      int rate =
          e.lib->initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
      if (rate <= 0) {
        e.error = "espeak-ng cannot start (is espeak-ng-data installed?)";
      } else {
        e.rate = rate;
        e.lib->setSynthCallback(collect);
      }
    }
  }
  if (!e.error.empty()) return {{}, e.error};
  if (job.voice != e.voice) {
    if (e.lib->setVoiceByName(job.voice.c_str()) != EE_OK)
      return {{}, "espeak-ng has no voice '" + job.voice + "'"};
    e.voice = job.voice;
    e.lib->setParameter(espeakRATE, kWordsPerMinute, 0);
  }
  std::vector<short> samples;
  tSamples = &samples;
  tCancelled = job.cancelled.get();
  espeak_ERROR err = e.lib->synth(job.text.c_str(), job.text.size() + 1, 0, POS_CHARACTER, 0,
                                  espeakCHARS_UTF8, nullptr, nullptr);
  tSamples = nullptr;
  tCancelled = nullptr;
  if (job.cancelled->load()) {
    // Stopped halfway: what espeak-ng still holds of the text goes.
    e.lib->cancel();
    return {{}, "cancelled"};
  }
  if (err != EE_OK) return {{}, "espeak-ng could not speak the text"};
  if (samples.empty()) return {{}, "espeak-ng made no sound of the text"};
  level(samples);

  fs::create_directories(cacheDir_, ec);
  // Written aside and renamed, so a half-written file is never taken for a spoken one.
  fs::path part = file;
  part += ".part";
  if (!writeWav(part, samples, e.rate)) {
    fs::remove(part, ec);
    return {{}, "cannot write " + part.string()};
  }
  fs::rename(part, file, ec);
  if (ec) {
    fs::remove(part, ec);
    return {{}, "cannot write " + file.string()};
  }
  prune(file);
  return {file, {}};
}

void EspeakSpeech::prune(const fs::path& keep) {
  struct Entry {
    fs::path path;
    fs::file_time_type time;
    std::uintmax_t size;
  };
  std::vector<Entry> files;
  std::error_code ec;
  for (auto it = fs::directory_iterator(cacheDir_, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() != ".wav" || p.filename().string().rfind("fala-", 0) != 0) continue;
    std::error_code e;
    auto size = it->file_size(e);
    auto time = it->last_write_time(e);
    if (!e) files.push_back({p, time, size});
  }
  std::sort(files.begin(), files.end(),
            [](const Entry& a, const Entry& b) { return a.time > b.time; });
  std::uintmax_t total = 0;
  for (const Entry& f : files) {
    total += f.size;
    if (total > cacheBytes_ && f.path != keep) {
      std::error_code e;
      fs::remove(f.path, e);
      if (e) logDebug("speech: cannot remove ", f.path.string(), ": ", e.message());
    }
  }
}

}  // namespace platform
