/*
 * Sends POST requests with an empty body through libcurl on one worker thread per client and
 * returns the replies on the main event queue. A post stores its call-back on the main thread,
 * queues a start under the mutex and wakes the worker, which drives the transfers and posts each
 * result back. The request id links the two sides: when a result finds no pending entry under its
 * id, it is dropped. The worker starts with the first post and is joined when the client is
 * destroyed.
 */
#include "platform/net/CurlHttpClient.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/CurlLibrary.h"

namespace platform {
namespace {

using RequestId = std::uint64_t;

// The worker sleeps at most this long when nothing wakes it; curl shortens the
// wait by itself whenever one of its own timers is due sooner.
constexpr int kIdleWaitMs = 1000;

/// Set once the library is open; every call below goes through it.
const CurlLibrary* lib = nullptr;

// Scheme, host and path only: the query may carry the player's e-mail address.
std::string addressForLog(const std::string& url) {
  // The address is logged even when the library could not be opened.
  if (!lib) return "(address)";
  CURLU* parsed = lib->url();
  std::string out = "(unreadable address)";
  if (parsed &&
      lib->url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    // curl allocates the text, so it goes back through curl's own free. A part that is absent
    // gives an empty string.
    auto part = [parsed](CURLUPart which) {
      char* text = nullptr;
      std::string value;
      if (lib->url_get(parsed, which, &text, 0) == CURLUE_OK && text) value = text;
      lib->free(text);
      return value;
    };
    // User name, port, query and fragment stay out of the log because they are not asked for.
    out = part(CURLUPART_SCHEME) + "://" + part(CURLUPART_HOST) + part(CURLUPART_PATH);
  }
  lib->url_cleanup(parsed);
  return out;
}

// One transfer, owned by the worker thread from start to end.
struct Transfer {
  RequestId id = 0;
  CURL* easy = nullptr;
  std::size_t maxBody = 0;
  std::string body;
  // Set by onBody, since curl itself would report only a write error.
  bool tooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  // curl holds pointers to this object and its error buffer, and the destructor frees the handle,
  // so a copy would break both.
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    // The handle must have left the multi handle by now; run() removes it before it drops a
    // transfer.
    if (easy) lib->easy_cleanup(easy);
  }

  // Only a 2xx status counts as success and passes on the body, which is moved out, so call this
  // once. Redirects are not followed, so a 302 ends as "HTTP status 302".
  HttpResponse finish(CURLcode result) {
    HttpResponse response;
    // curl writes this value through a pointer to long.
    long status = 0;
    lib->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    if (tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      response.error = "reply body larger than " + std::to_string(maxBody) + " bytes";
    } else if (result != CURLE_OK) {
      response.error = errorText[0] ? errorText : lib->easy_strerror(result);
    } else if (status >= 200 && status < 300) {
      response.ok = true;
      response.body = std::move(body);
    } else {
      response.error = "HTTP status " + std::to_string(status);
    }
    return response;
  }
};

// Runs on the worker thread, once per piece received. The check compares with the room left: with
// a limit of 100 and 90 bytes held, a piece of 10 fits and one of 11 ends the transfer.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Returning short makes curl stop reading at once: a huge body is never downloaded.
  if (n > transfer->maxBody - transfer->body.size()) {
    transfer->tooLarge = true;
    return 0;
  }
  try {
    transfer->body.append(data, n);
  } catch (...) {
    // An exception must not unwind through curl's C code; returning short fails just this
    // transfer.
    return 0;
  }
  return n;
}

}  // namespace

// Held by shared_ptr so that queued replies and scope call-backs can keep weak references and
// notice when the client is gone.
struct CurlHttpClient::Core : std::enable_shared_from_this<Core> {
  struct Pending {
    std::function<void(const HttpResponse&)> done;
    ScopedWork work;  ///< the scope's cancel abandons the request
    std::string logAddress;
  };

  Core(EventQueue& queue, HttpOptions opts) : mainQueue(queue), options(opts) {}

  EventQueue& mainQueue;
  // Constant, so the worker reads it without the lock.
  const HttpOptions options;

  // Main thread only.
  std::map<RequestId, Pending> pending;
  RequestId nextId = 1;

  // Handed to the worker, under `mutex`.
  std::mutex mutex;
  struct Start {
    RequestId id;
    std::string url;
    HttpLimits limits;
  };
  std::vector<Start> toStart;
  std::vector<RequestId> toAbort;
  bool stopping = false;

  // Created before the worker starts and freed after it is joined. In between, the main thread
  // uses it only for multi_wakeup, which curl allows from other threads.
  CURLM* multi = nullptr;
  std::thread worker;

  void post(const std::string& url, const HttpLimits& limits,
            std::function<void(const HttpResponse&)> done, Scope* scope);
  void onScopeCancelled(RequestId id);
  void deliver(RequestId id, const HttpResponse& response);
  void shutdown();

 private:
  std::string startWorker();
  void postResult(RequestId id, HttpResponse response);
  void run();
  std::unique_ptr<Transfer> makeTransfer(const Start& start);
};

// The call-back never runs inside this call: even a failure to start goes through the event queue.
// With a scope already cancelled, it is not called at all.
void CurlHttpClient::Core::post(const std::string& url, const HttpLimits& limits,
                                std::function<void(const HttpResponse&)> done, Scope* scope) {
  if (scope && scope->cancelled()) return;
  const RequestId id = nextId++;
  // Comes before addressForLog(), which needs the library this opens.
  const std::string failure = startWorker();

  Pending entry;
  entry.done = std::move(done);
  entry.logAddress = addressForLog(url);
  logDebug("http: POST ", entry.logAddress);
  entry.work = ScopedWork(scope, [weak = weak_from_this(), id] {
    if (auto core = weak.lock()) core->onScopeCancelled(id);
  });
  pending.emplace(id, std::move(entry));

  if (!failure.empty()) {
    HttpResponse response;
    response.error = failure;
    postResult(id, std::move(response));
    return;
  }
  {
    std::lock_guard lock(mutex);
    toStart.push_back({id, url, limits});
  }
  // Without the wake-up, the start could wait up to kIdleWaitMs.
  lib->multi_wakeup(multi);
}

// Returns an empty string when the worker runs, otherwise the reason. After a failure the next
// post tries again, reusing a multi handle already made.
std::string CurlHttpClient::Core::startWorker() {
  if (worker.joinable()) return {};
  std::string error;
  lib = curlLibrary(&error);
  if (!lib) return error;
  if (!multi) multi = lib->multi_init();
  if (!multi) return "libcurl could not start: no multi handle";
  try {
    // The raw this is enough because shutdown() joins the thread before the client lets go of the
    // core.
    worker = std::thread([this] { run(); });
  } catch (const std::system_error& e) {
    return std::string("no network thread: ") + e.what();
  }
  return {};
}

// Erasing the entry silences the call-back even if the reply is already queued; the abort then
// stops the transfer itself.
void CurlHttpClient::Core::onScopeCancelled(RequestId id) {
  auto it = pending.find(id);
  if (it == pending.end()) return;
  pending.erase(it);
  {
    std::lock_guard lock(mutex);
    toAbort.push_back(id);
  }
  // There is no multi handle if the worker could not start.
  if (multi) lib->multi_wakeup(multi);
}

void CurlHttpClient::Core::postResult(RequestId id, HttpResponse response) {
  // A weak reference: a reply still queued when the client goes away is dropped.
  mainQueue.post([weak = weak_from_this(), id, response = std::move(response)] {
    if (auto core = weak.lock()) core->deliver(id, response);
  });
}

void CurlHttpClient::Core::deliver(RequestId id, const HttpResponse& response) {
  auto it = pending.find(id);
  if (it == pending.end()) return;  // cancelled meanwhile
  // Moved out and erased before the call-back runs, so the map is settled if that code posts
  // again.
  Pending entry = std::move(it->second);
  pending.erase(it);
  entry.work.release();
  if (response.ok) {
    logDebug("http: POST ", entry.logAddress, " answered ", response.status, ", ",
             response.body.size(), " bytes");
  } else {
    logWarn("http: POST ", entry.logAddress, " failed: ", response.error);
  }
  // Last: the call-back may post again or even destroy the client.
  if (entry.done) entry.done(response);
}

// The order matters: raise the flag, wake the worker, join it, then free the multi handle it was
// using. Waiting call-backs are dropped without being called. A second call finds nothing left to
// do.
void CurlHttpClient::Core::shutdown() {
  if (worker.joinable()) {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    lib->multi_wakeup(multi);
    worker.join();
  }
  if (multi) {
    lib->multi_cleanup(multi);
    multi = nullptr;
  }
  // Their scopes forget them: nothing calls back into this client later.
  pending.clear();
}

// Limits of 0 mean not given and fall back to the client's options. Returns null if the handle or
// an option fails; the unique_ptr then frees what was made.
std::unique_ptr<Transfer> CurlHttpClient::Core::makeTransfer(const Start& start) {
  auto transfer = std::make_unique<Transfer>();
  transfer->id = start.id;
  transfer->maxBody = start.limits.maxBodyBytes ? start.limits.maxBodyBytes : options.maxBodyBytes;
  const long totalTimeoutMs =
      start.limits.totalTimeoutMs ? start.limits.totalTimeoutMs : options.totalTimeoutMs;
  transfer->easy = lib->easy_init();
  CURL* e = transfer->easy;
  if (!e) return nullptr;
  // Static because curl keeps the pointer to the post data instead of copying it.
  static const char kEmptyBody[] = "";
  // Stops at the first option curl refuses. The Transfer stays at one heap address while its
  // unique_ptr moves, so the pointers given here remain valid. NOSIGNAL keeps curl from using
  // signals for timeouts, which would not suit a threaded program.
  bool ready =
      lib->easy_setopt(e, CURLOPT_URL, start.url.c_str()) == CURLE_OK &&
      lib->easy_setopt(e, CURLOPT_POST, 1L) == CURLE_OK &&
      lib->easy_setopt(e, CURLOPT_POSTFIELDSIZE, 0L) == CURLE_OK &&
      lib->easy_setopt(e, CURLOPT_POSTFIELDS, kEmptyBody) == CURLE_OK &&
      lib->easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      lib->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs) == CURLE_OK &&
      lib->easy_setopt(e, CURLOPT_TIMEOUT_MS, totalTimeoutMs) == CURLE_OK &&
      lib->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      lib->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      lib->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
      (options.userAgent.empty() ||
       lib->easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str()) == CURLE_OK) &&
      lib->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "identity") == CURLE_OK &&
      lib->easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody) == CURLE_OK &&
      lib->easy_setopt(e, CURLOPT_WRITEDATA, transfer.get()) == CURLE_OK &&
      lib->easy_setopt(e, CURLOPT_ERRORBUFFER, transfer->errorText) == CURLE_OK &&
      lib->easy_setopt(e, CURLOPT_PRIVATE, transfer.get()) == CURLE_OK;
  // When the length is announced, a reply over the limit is refused before its body.
  if (ready && transfer->maxBody > 0) {
    ready = lib->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                             static_cast<curl_off_t>(transfer->maxBody)) == CURLE_OK;
  }
  if (!ready) return nullptr;
  return transfer;
}

// Each round takes the new orders, starts and aborts transfers, lets curl work, posts finished
// results and then sleeps. Only this thread touches the active transfers.
void CurlHttpClient::Core::run() {
  std::map<RequestId, std::unique_ptr<Transfer>> active;
  std::vector<Start> starts;
  std::vector<RequestId> aborts;
  for (;;) {
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      // Both local lists are empty here, so swapping takes the whole batch and holds the lock only
      // briefly.
      starts.swap(toStart);
      aborts.swap(toAbort);
    }
    // Starts first: an abort may name a request queued in the same batch.
    for (const Start& start : starts) {
      auto transfer = makeTransfer(start);
      if (!transfer || lib->multi_add_handle(multi, transfer->easy) != CURLM_OK) {
        // The caller still gets an answer; otherwise its entry would stay pending.
        HttpResponse response;
        response.error = "could not set up the transfer";
        postResult(start.id, std::move(response));
        continue;
      }
      active.emplace(start.id, std::move(transfer));
    }
    starts.clear();
    for (RequestId id : aborts) {
      auto it = active.find(id);
      // The transfer may have finished already or never been set up.
      if (it == active.end()) continue;
      lib->multi_remove_handle(multi, it->second->easy);
      active.erase(it);
    }
    aborts.clear();

    int running = 0;
    lib->multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = lib->multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      // Copied now, because the message is no longer valid once its handle is removed.
      const CURLcode result = message->data.result;
      Transfer* transfer = nullptr;
      lib->easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
      lib->multi_remove_handle(multi, easy);
      if (!transfer) continue;
      // Copied because erasing by this id destroys the transfer that holds it.
      const RequestId id = transfer->id;
      postResult(id, transfer->finish(result));
      active.erase(id);
    }

    // Returns on network activity, a wake-up or the time limit. curl remembers a wake-up sent
    // before the wait begins, so an order queued just now is not missed.
    if (CURLMcode rc = lib->multi_poll(multi, nullptr, 0, kIdleWaitMs, nullptr); rc != CURLM_OK) {
      // Should never happen; a pause keeps a broken handle from spinning the CPU.
      logWarn("http: waiting for the network failed: ", lib->multi_strerror(rc));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Unfinished transfers get no result. They are detached here and freed on return, before
  // shutdown() frees the multi handle.
  for (auto& [id, transfer] : active) lib->multi_remove_handle(multi, transfer->easy);
}

CurlHttpClient::CurlHttpClient(EventQueue& mainQueue, HttpOptions options)
    : core_(std::make_shared<Core>(mainQueue, options)) {}

CurlHttpClient::~CurlHttpClient() {
  // Called explicitly because the worker must be stopped here, whatever else still holds the core
  // for a moment.
  core_->shutdown();
}

void CurlHttpClient::post(const std::string& url, std::function<void(const HttpResponse&)> done,
                          Scope* scope) {
  core_->post(url, {}, std::move(done), scope);
}

void CurlHttpClient::postLimited(const std::string& url, const HttpLimits& limits,
                                 std::function<void(const HttpResponse&)> done, Scope* scope) {
  core_->post(url, limits, std::move(done), scope);
}

}  // namespace platform
