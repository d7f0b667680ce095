/*
 * Turns lines of text into input events, jumps of a virtual clock and printed reports on a running
 * game. runStream reads lines and hands each to run, which splits off the command word and
 * dispatches to a handler; failures travel back as false plus a message. Handlers act on the
 * shared runtime through its input router, as a window would, and the reporting ones write JSON
 * lines to the output stream. Virtual time moves only in "wait" and "frames", and both first let
 * pending speech finish. After each command that succeeds, the runtime collects and the stage is
 * presented.
 */
#include "platform/app/Script.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "platform/audio/Audio.h"
#include "platform/audio/Speech.h"
#include "platform/backend/Backend.h"
#include "platform/display/Clip.h"
#include "platform/display/TextEditor.h"
#include "platform/display/TextField.h"
#include "platform/module/Module.h"
#include "platform/module/Runtime.h"
#include "platform/store/LocalStore.h"
#include "platform/store/ValueJson.h"

namespace platform {
namespace {

std::optional<long long> parseNumber(std::string_view s) {
  long long v = 0;
  // from_chars must consume the whole string, so "12x" and "" are refused, as is a number too
  // large for long long. It accepts a minus sign, hence the separate test for negatives.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

// Parents come before their children and siblings go in index order; click relies on this order
// for its "[k]" index. The starting element itself is never a candidate.
void collectShown(Element& e, std::string_view name, std::vector<Element*>& out) {
  for (std::size_t i = 0; i < e.numChildren(); ++i) {
    Element* c = e.childAt(i);
    if (c->name() == name && c->shown()) out.push_back(c);
    collectShown(*c, name, out);
  }
}

void collectAll(Element& e, std::vector<Element*>& out) {
  for (std::size_t i = 0; i < e.numChildren(); ++i) {
    out.push_back(e.childAt(i));
    collectAll(*e.childAt(i), out);
  }
}

// "Ctrl+Shift+A": the modifiers in front, then what they go with ("A"). A
// trailing "+" belongs to the rest, so "Ctrl++" is Ctrl with the "+" key.
bool splitModifiers(const std::string& combination, Modifiers& held, std::string& rest,
                    std::string* error) {
  // Each pass strips one modifier: "Ctrl+Shift+A" leaves "Shift+A", then "A", where no "+" remains
  // and the loop ends. A string without modifiers comes back unchanged.
  rest = combination;
  for (;;) {
    auto plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 >= rest.size()) return true;
    std::string mod = rest.substr(0, plus);
    if (mod == "Ctrl")
      held.ctrl = true;
    else if (mod == "Shift")
      held.shift = true;
    else if (mod == "Alt")
      held.alt = true;
    else {
      *error = "unknown modifier '" + mod + "'";
      return false;
    }
    rest = rest.substr(plus + 1);
  }
}

// The handler may sit on the element itself or on any ancestor, so a plain label inside a button
// counts.
bool isClickable(const Element* e) {
  for (; e; e = e->parent())
    if (e->hasClickHandler()) return true;
  return false;
}

}  // namespace

ScriptRunner::ScriptRunner(Runtime& rt, Backend& backend, ManualClock& clock, FrameGrid& grid,
                           std::ostream& out)
    : rt_(rt), backend_(backend), clock_(clock), grid_(grid), out_(out) {}

bool ScriptRunner::run(const std::string& rawLine, std::string* error) {
  std::string line = rawLine;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  std::size_t start = line.find_first_not_of(" \t");
  // Blank lines and "#" comments succeed without collecting or presenting.
  if (start == std::string::npos || line[start] == '#') return true;
  line = line.substr(start);
  std::size_t sp = line.find(' ');
  std::string cmd = line.substr(0, sp);
  // Everything after the first space is kept as it is, further spaces included: "type  a" with two
  // spaces types " a".
  std::string arg = sp == std::string::npos ? "" : line.substr(sp + 1);
  auto needArg = [&]() {
    if (!arg.empty()) return true;
    *error = cmd + " needs an argument";
    return false;
  };

  if (cmd == "wait" || cmd == "frames") {
    auto n = parseNumber(arg);
    if (!n) {
      *error = cmd + " takes a whole number";
      return false;
    }
    // Must come before time moves, or timers could run ahead of a text still being spoken.
    waitForSpeech();
    // The clock counts microseconds and the script gives milliseconds, so "wait 100" adds 100000.
    // "frames" follows the grid instead: from an origin of 0, three frames end at 100 ms.
    if (cmd == "wait")
      advanceVirtual(rt_, clock_, grid_, clock_.now() + *n * 1000);
    else
      stepVirtualFrames(rt_, clock_, grid_, static_cast<std::uint64_t>(*n));
  } else if (cmd == "click") {
    if (!needArg() || !click(arg, error)) return false;
  } else if (cmd == "click-text") {
    if (!needArg() || !clickText(arg, error)) return false;
  } else if (cmd == "type") {
    if (!needArg()) return false;
    // One character after another, each an edit of its own.
    std::size_t i = 0;
    // Steps by UTF-8 boundaries, so a character of several bytes is never split between two edits.
    while (i < arg.size()) {
      std::size_t next = utf8::nextBoundary(arg, i);
      rt_.input().textInput(std::string_view(arg).substr(i, next - i));
      rt_.collect();
      i = next;
    }
  } else if (cmd == "key") {
    if (!needArg() || !key(arg, error)) return false;
  } else if (cmd == "screenshot") {
    if (!needArg()) return false;
    if (!backend_.screenshot(rt_.stage(), arg)) {
      *error = "cannot write " + arg;
      return false;
    }
  } else if (cmd == "dump") {
    dump();
  } else if (cmd == "sounds") {
    sounds();
  } else if (cmd == "stats") {
    stats();
  } else if (cmd == "store") {
    if (!needArg()) return false;
    store(arg);
  } else if (cmd == "exit") {
    // Only raises the request; this command still finishes below, and runStream stops before
    // reading the next line.
    rt_.requestExit();
  } else {
    *error = "unknown command '" + cmd + "'";
    return false;
  }
  rt_.collect();
  backend_.present(rt_.stage());
  return true;
}

void ScriptRunner::waitForSpeech() {
  Speech* speech = rt_.speech();
  if (!speech) return;
  // In real time a text is spoken while the game goes on; on the virtual clock
  // the game would run ahead of it, so time stands still until it is ready.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The limit is measured on the steady clock because the virtual one stands still here. After 20
  // seconds the script goes on even if speech is still busy.
  while (speech->busy() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Handles what was queued during the wait before the caller moves the clock.
  rt_.events().drain();
  rt_.collect();
}

bool ScriptRunner::click(const std::string& combination, std::string* error) {
  Modifiers held;
  std::string what;
  if (!splitModifiers(combination, held, what, error)) return false;
  Element* target = nullptr;
  // A slash means a path, looked up as a whole with no "[k]" parsing here. A path to a hidden
  // element is treated as not found.
  if (what.find('/') != std::string::npos) {
    target = rt_.stage().findPath(what);
    if (target && !target->shown()) target = nullptr;
  } else {
    std::string name = what;
    std::size_t k = 0;
    if (auto lb = what.find('['); lb != std::string::npos && what.back() == ']') {
      name = what.substr(0, lb);
      // For "Door[2]" the bracket is at 4 and the size is 7, so one character, "2", is parsed.
      // Indexes start at 1, which leaves k = 0 free to mean that none was given.
      auto n = parseNumber(std::string_view(what).substr(lb + 1, what.size() - lb - 2));
      if (!n || *n < 1) {
        *error = "bad index in " + what;
        return false;
      }
      k = static_cast<std::size_t>(*n);
    }
    // Without an index the last match in tree order is taken; with one, k = 2 picks found[1], and
    // an index past the end leaves target null.
    std::vector<Element*> found;
    collectShown(rt_.stage(), name, found);
    if (!found.empty())
      target = k == 0 ? found.back() : (k <= found.size() ? found[k - 1] : nullptr);
  }
  if (!target) {
    *error = "no shown element '" + what + "'";
    return false;
  }
  Rect b = target->worldBounds();
  if (b.empty()) {
    *error = "element '" + what + "' has no area to click";
    return false;
  }
  pressAndRelease(b.center(), held);
  return true;
}

// The move comes first so the router knows where the pointer is before the press. Collecting
// between press and release lets the effects of the press settle first.
void ScriptRunner::pressAndRelease(Point p, Modifiers held) {
  rt_.input().pointerMove(p);
  rt_.input().pointerDown(p, held);
  rt_.collect();
  rt_.input().pointerUp(p);
  rt_.collect();
}

bool ScriptRunner::clickText(const std::string& text, std::string* error) {
  std::vector<Element*> all;
  collectAll(rt_.stage(), all);
  // Walks the tree backwards, so the last of several equal texts wins. The text must match in
  // full.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    auto* f = dynamic_cast<TextField*>(*it);
    if (!f || !f->shown() || f->text() != text || !isClickable(f)) continue;
    // Presses the centre of the nearest element with a handler, which need not be the text field.
    // isClickable has already ensured that there is one.
    Element* holder = f;
    while (holder && !holder->hasClickHandler()) holder = holder->parent();
    pressAndRelease(holder->worldBounds().center());
    return true;
  }
  *error = "no shown clickable text '" + text + "'";
  return false;
}

bool ScriptRunner::key(const std::string& combination, std::string* error) {
  Modifiers held;
  KeyEvent k;
  if (!splitModifiers(combination, held, k.key, error)) return false;
  k.ctrl = held.ctrl;
  k.shift = held.shift;
  k.alt = held.alt;
  // As from a window: a printable key pressed while a field has focus also
  // sends its character as text.
  bool typing = rt_.stage().focus() != nullptr;
  // Focus was read before this call because handling the key may move it.
  rt_.input().key(k);
  if (typing && !k.ctrl && !k.alt) {
    std::string text = k.key == "Space" ? " " : k.key;
    // "Keypad 5" becomes "5" and is typed; "Keypad Enter" becomes "Enter", which the next test
    // drops for being longer than one character.
    if (text.rfind("Keypad ", 0) == 0) text = text.substr(7);
    if (!text.empty() && utf8::nextBoundary(text, 0) == text.size()) {
      // Letter case follows Shift alone, not the script's spelling: "A" types "a", and "Shift+a"
      // types "A".
      if (text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0])))
        text[0] = static_cast<char>(k.shift ? std::toupper(text[0]) : std::tolower(text[0]));
      rt_.input().textInput(text);
    }
  }
  return true;
}

// Prints one JSON object per element, parents first and hidden ones included. "text" and "id"
// appear only where the element has them.
void ScriptRunner::dump() {
  std::vector<Element*> all;
  collectAll(rt_.stage(), all);
  for (Element* e : all) {
    nlohmann::ordered_json j;
    j["path"] = e->path();
    j["name"] = e->name();
    j["visible"] = e->visible();
    j["shown"] = e->shown();
    j["alpha"] = e->alpha();
    j["scale_x"] = e->scaleX();
    j["scale_y"] = e->scaleY();
    if (auto* c = dynamic_cast<Clip*>(e))
      j["frame"] = c->currentFrame();
    else
      j["frame"] = nullptr;
    // The element's own origin carried through its world transform, not the corner of its bounds.
    Point p = e->worldTransform().apply({0, 0});
    j["x"] = p.x;
    j["y"] = p.y;
    j["clickable"] = e->hasClickHandler();
    if (auto* f = dynamic_cast<TextField*>(e)) j["text"] = f->text();
    if (e->id()) j["id"] = *e->id();
    // Invalid UTF-8 is replaced, since the default handler would throw.
    out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  }
  out_.flush();
}

void ScriptRunner::sounds() {
  auto root = rt_.loader().assetsRoot();
  for (const auto& s : rt_.audio().playing()) {
    nlohmann::ordered_json j;
    auto rel = s.file.lexically_relative(root);
    // Files under the assets root print relative to it, with forward slashes. A result that is
    // empty or starts with ".." lies outside, so the path is printed as stored.
    j["file"] = (rel.empty() || *rel.begin() == "..") ? s.file.string() : rel.generic_string();
    j["volume"] = s.volume;
    j["elapsed_ms"] = s.elapsed / 1000;
    out_ << j.dump() << '\n';
  }
  out_.flush();
}

void ScriptRunner::stats() {
  nlohmann::ordered_json j;
  j["virtual_ms"] = clock_.now() / 1000;
  j["elements"] = Element::liveCount();
  j["modules"] = Module::liveCount();
  j["timers"] = rt_.scheduler().size();
  j["tweens"] = rt_.tweens().count();
  j["sounds"] = rt_.audio().playing().size();
  std::error_code ec;
  long fds = 0;
  // The error_code forms keep a system without /proc from throwing; the count is then 0.
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++fds;
  j["fds"] = fds;
  // The kernel's own account of this process's memory, in kB.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // atol skips the padding and stops at the unit, so "VmRSS:   1234 kB" gives 1234. A field that
    // isn't found leaves its key out.
    for (auto [field, key] : {std::pair{"VmRSS:", "rss_kb"}, std::pair{"VmHWM:", "hwm_kb"}})
      if (line.rfind(field, 0) == 0) j[key] = std::atol(line.c_str() + std::strlen(field));
  }
  out_ << j.dump() << '\n';
  out_.flush();
}

void ScriptRunner::store(const std::string& name) {
  const Record& values = rt_.store().store(name).values();
  std::string out = "{";
  bool first = true;
  // The object is joined by hand because encodeValue already returns encoded text; an empty store
  // prints "{}".
  for (const auto& [k, v] : values) {
    if (!first) out += ',';
    first = false;
    out += nlohmann::json(k).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out += ':';
    out += encodeValue(v);
  }
  out += "}";
  out_ << out << '\n';
  out_.flush();
}

int ScriptRunner::runStream(std::istream& in, bool interactive, const std::string& name) {
  std::string line;
  int lineNo = 0;
  // The exit request is tested first, so no further line is consumed once it is set.
  while (!rt_.exitRequested() && std::getline(in, line)) {
    ++lineNo;
    std::string error;
    bool ok = run(line, &error);
    if (interactive) {
      out_ << (ok ? "ok" : "error: " + error) << '\n';
      // Flushed per answer, so that a program driving the script through a pipe can wait for each
      // reply.
      out_.flush();
      continue;
    }
    if (!ok) {
      std::cerr << "script error: " << name << ":" << lineNo << ": " << error << '\n';
      return 2;
    }
  }
  return 0;
}

}  // namespace platform
