/*
 * Turns the JSON text of a module into a ModuleData, or into nullptr and an error text. The parser
 * first reads the library and the root into ElementDef trees, checking types and ranges on the way
 * and storing each child's keys and span as a track of its parent clip's timeline. A second pass,
 * measure(), follows the symbol references and bounds the size of the expanded tree. The first
 * fault throws and ends the whole parse, so a caller gets a complete module or none; a picture
 * that cannot be shown is only logged.
 */
#include "platform/module/ModuleFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/render/SvgDocument.h"

namespace platform {
namespace {

using nlohmann::json;

// What a module file may say. Past these a file is damaged, not drawn by an
// artist: the stage is 800 × 600 and a clip of kMaxFrames plays for 55 minutes.
constexpr double kMaxCoordinate = 100000;
constexpr double kMaxScale = 1000;
constexpr double kMaxRotation = 100000;  // degrees: keys may spin a clip many turns
constexpr double kMaxLeading = 10;
constexpr double kMaxFontSize = 400;
constexpr int kMaxFrames = 100000;
// A limit past any text a field can show; larger ones mean "no practical limit".
constexpr int kMaxCharsCap = 100000;

/// Thrown inside the parser only; parseModuleText turns it into an error text.
struct BadModule {
  std::string what;
};

// Does not return, so the code after a failed check may rely on what was checked.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw BadModule{where + ": " + what};
}

// Six significant digits at most: 0.5 shows as 0.5, 100000 in full, and 1000000 as 1e+06.
std::string show(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::uint32_t parseColour(const json& v, const std::string& where) {
  if (!v.is_string()) fail(where, "a colour is a text like \"#1B2A3A\"");
  std::string s = v.get<std::string>();
  // Exactly a # and six digits: the short form #FFF is refused, and six digits cannot overflow the
  // 32 bits of the result.
  if (s.size() != 7 || s[0] != '#') fail(where, "a colour is a text like \"#1B2A3A\"");
  std::uint32_t out = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    char c = s[i];
    int d = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : -1;
    if (d < 0) fail(where, "bad colour " + s);
    // Each digit moves the earlier ones up four bits: for #1B2A3A the value goes 1, then 1 * 16 +
    // 11 = 27 (0x1B), and ends as 0x1B2A3A.
    out = out * 16 + static_cast<std::uint32_t>(d);
  }
  return out;
}

// Good for one module: warned_ and symbols_ fill up during run() and are not cleared, so another
// text needs a new Parser.
class Parser {
 public:
  Parser(const std::filesystem::path& file, const SvgResolver& svg) : file_(file), svg_(svg) {}

  std::shared_ptr<ModuleData> run(std::string_view text) {
    // nlohmann's parser and destructor do not recurse, so any nesting of the
    // JSON itself is safe here; the elements' nesting is limited below.
    json doc = json::parse(text, nullptr, false);
    // With exceptions turned off, a syntax error comes back as a discarded value.
    if (doc.is_discarded()) throw BadModule{"not valid JSON"};
    if (!doc.is_object()) throw BadModule{"the file is not a JSON object"};
    auto data = std::make_shared<ModuleData>();
    data->file = file_;
    // A file that states no format is accepted; one that states it must say 1.
    if (doc.contains("format") && doc["format"] != 1) throw BadModule{"unknown format"};
    if (!doc.contains("behaviour") || !doc["behaviour"].is_string())
      throw BadModule{"it names no behaviour"};
    data->behaviour = doc["behaviour"].get<std::string>();
    if (doc.contains("library")) {
      const json& lib = doc["library"];
      if (!lib.is_object()) throw BadModule{"library must be an object"};
      for (const auto& [name, def] : lib.items()) {
        ElementDef d;
        // A symbol has no parent clip while it is read, hence the null timeline: keys or a span on
        // the symbol itself are refused, though its children may have them. The same holds for the
        // root.
        parseElement(def, d, "library/" + name, nullptr, 0);
        data->library.emplace(name, std::move(d));
      }
    }
    if (!doc.contains("root")) throw BadModule{"no root"};
    parseElement(doc["root"], data->root, "root", nullptr, 0);
    // The module's root is a clip, whatever kind the file gave it.
    data->root.kind = ElementKind::Clip;
    // Waits until the whole library is read, since a symbol may refer to one that comes later.
    // Symbols the root does not use are checked too, because Module::createSymbol can ask for them
    // by name.
    for (const auto& [name, def] : data->library) measure(*data, def, "library/" + name, 0);
    measure(*data, data->root, "root", 0);
    return data;
  }

 private:
  /// A number from lo to hi; NaN and infinities are out of every range.
  static double number(const json& v, const std::string& where, const char* field, double lo,
                       double hi) {
    if (!v.is_number()) fail(where, std::string(field) + " must be a number");
    double d = v.get<double>();
    // Written as the negation of "in range" because both comparisons are false for NaN, which d <
    // lo || d > hi would let through.
    if (!(d >= lo && d <= hi))
      fail(where, std::string(field) + " must be from " + show(lo) + " to " + show(hi));
    return d;
  }
  static double coordinate(const json& v, const std::string& where, const char* field) {
    return number(v, where, field, -kMaxCoordinate, kMaxCoordinate);
  }
  static double size(const json& v, const std::string& where, const char* field) {
    return number(v, where, field, 0, kMaxCoordinate);
  }
  /// Opacity saturates, as it does when code sets it: 1.2 is fully opaque.
  static double opacity(const json& v, const std::string& where, const char* field) {
    // The bounds are the largest finite doubles, so only infinities and NaN are refused before the
    // clamp: -3 becomes 0.
    double d = number(v, where, field, -std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::max());
    return std::clamp(d, 0.0, 1.0);
  }
  /// A whole number written without a fraction, from lo to hi.
  static int whole(const json& v, const std::string& where, const char* field, int lo, int hi) {
    // Stays false for a number the JSON holds as floating point, so 2.0 is refused just as 2.5 is.
    bool ok = false;
    std::int64_t n = 0;
    // Must be tested first, because is_number_integer() is true for unsigned values too. Comparing
    // with hi before the cast keeps a value of 2^63 or more from turning negative; hi itself must
    // not be negative, or its own cast would make it huge.
    if (v.is_number_unsigned()) {
      auto u = v.get<std::uint64_t>();
      ok = u <= static_cast<std::uint64_t>(hi);
      if (ok) n = static_cast<std::int64_t>(u);
    } else if (v.is_number_integer()) {
      n = v.get<std::int64_t>();
      ok = true;
    }
    if (!ok || n < lo || n > hi)
      fail(where, std::string(field) + " must be a whole number from " + std::to_string(lo) +
                      " to " + std::to_string(hi));
    return static_cast<int>(n);
  }
  static bool boolean(const json& v, const std::string& where, const char* field) {
    if (!v.is_boolean()) fail(where, std::string(field) + " must be true or false");
    return v.get<bool>();
  }
  static std::string text(const json& v, const std::string& where, const char* field) {
    if (!v.is_string()) fail(where, std::string(field) + " must be a text");
    return v.get<std::string>();
  }

  /// Position, scale, rotation and opacity, on an element or on one of its keys.
  template <class T>
  static void placement(const json& j, T& out, const std::string& where) {
    // A key that is absent leaves the field empty, so "not stated" stays distinct from a stated 0.
    // The JSON key also serves as the field name in error texts.
    auto read = [&](const char* key, std::optional<double>& field, auto reader) {
      if (j.contains(key)) field = reader(j[key], where, key);
    };
    auto scale = [](const json& v, const std::string& w, const char* f) {
      return number(v, w, f, -kMaxScale, kMaxScale);
    };
    auto rotation = [](const json& v, const std::string& w, const char* f) {
      return number(v, w, f, -kMaxRotation, kMaxRotation);
    };
    read("x", out.x, coordinate);
    read("y", out.y, coordinate);
    read("scaleX", out.scaleX, scale);
    read("scaleY", out.scaleY, scale);
    read("rotation", out.rotation, rotation);
    read("alpha", out.alpha, opacity);
  }

  void parseElement(const json& j, ElementDef& d, const std::string& where, Timeline* parentTl,
                    int depth) {
    // Bounds the recursion over children, and with it the stack. It sees only the nesting written
    // in the file; measure() applies the same limit again with symbols expanded.
    if (depth > kMaxElementDepth)
      fail(where, "elements nest deeper than " + std::to_string(kMaxElementDepth) + " levels");
    if (!j.is_object()) fail(where, "an element is a JSON object");
    auto optBool = [&](const char* key, std::optional<bool>& out) {
      if (j.contains(key)) out = boolean(j[key], where, key);
    };
    if (j.contains("name")) d.name = text(j["name"], where, "name");
    // The path grows with the nesting: in a root named panel, the third child, named title, is
    // reported as root/panel[2]/title.
    std::string here = d.name.empty() ? where : where + "/" + d.name;
    if (j.contains("symbol")) d.symbol = text(j["symbol"], here, "symbol");
    // An element without a kind is a clip.
    std::string kind = j.contains("kind") ? text(j["kind"], here, "kind") : "clip";
    static const std::map<std::string, ElementKind> kinds = {
        {"clip", ElementKind::Clip},
        {"art", ElementKind::Art},
        {"rect", ElementKind::Shape},
        {"text", ElementKind::Text},
        {"input", ElementKind::Input},
        {"scrollbar", ElementKind::ScrollBar},
        {"scrollpane", ElementKind::ScrollPane}};
    auto k = kinds.find(kind);
    if (k == kinds.end()) fail(here, "unknown kind " + kind);
    d.kind = k->second;
    placement(j, d, here);
    optBool("visible", d.visible);
    optBool("mouse", d.mouse);
    optBool("hand", d.hand);

    switch (d.kind) {
      case ElementKind::Art:
        parseArt(j, d, here);
        break;
      case ElementKind::Shape:
      case ElementKind::ScrollPane:
        if (j.contains("width")) d.width = size(j["width"], here, "width");
        if (j.contains("height")) d.height = size(j["height"], here, "height");
        if (j.contains("fill")) d.fill = parseColour(j["fill"], here + " fill");
        if (j.contains("fillAlpha")) d.fillAlpha = opacity(j["fillAlpha"], here, "fillAlpha");
        if (j.contains("radius")) d.radius = size(j["radius"], here, "radius");
        break;
      case ElementKind::Text:
      case ElementKind::Input:
        parseText(j, d, here);
        break;
      case ElementKind::ScrollBar:
        if (!j.contains("target")) fail(here, "a scroll bar needs a \"target\"");
        d.target = text(j["target"], here, "target");
        // A bar without a stated size is 16 wide and 200 high, whereas shapes and scroll panes
        // keep 0 by 0.
        d.height = j.contains("height") ? size(j["height"], here, "height") : 200;
        d.width = j.contains("width") ? size(j["width"], here, "width") : 16;
        break;
      default:
        break;
    }

    // This element's life on its parent's timeline.
    if (j.contains("keys") || j.contains("span")) {
      // Null for the root and for library symbols. Elsewhere the parent is a clip, whose timeline
      // was made before its children were read.
      if (!parentTl) fail(here, "keys and span need a parent clip");
      Track t;
      if (j.contains("span")) {
        const json& s = j["span"];
        if (!s.is_array() || s.size() != 2) fail(here, "span is [from, to]");
        t.from = whole(s[0], here, "span", 1, kMaxFrames);
        t.to = whole(s[1], here, "span", 1, kMaxFrames);
      }
      // Without a span the track keeps the default from and to of Track.
      if (j.contains("keys")) parseKeys(j["keys"], t, here);
      parentTl->tracks.push_back(std::move(t));
      // Only children with keys or a span take a track, so the index is not the child's position:
      // if the second of three children has neither, the three get 0, -1 and 1.
      d.trackIndex = static_cast<int>(parentTl->tracks.size()) - 1;
    }

    // Has to come before the children, which add their tracks to this timeline.
    if (d.kind == ElementKind::Clip) parseTimeline(j, d, here);
    if (j.contains("children")) {
      if (d.kind != ElementKind::Clip) fail(here, "only clips have children");
      // A symbol and a list of children exclude each other; measure() relies on this when it
      // follows the symbol and does not look at d.children.
      if (!d.symbol.empty()) fail(here, "an element made from a symbol takes its children from it");
      const json& cs = j["children"];
      if (!cs.is_array()) fail(here, "children must be a list");
      for (std::size_t i = 0; i < cs.size(); ++i) {
        ElementDef c;
        parseElement(cs[i], c, here + "[" + std::to_string(i) + "]", d.timeline.get(), depth + 1);
        d.children.push_back(std::move(c));
      }
    }
    // Has to come after the children, which may have added tracks. A clip of one frame with no
    // tracks, labels or events has nothing to play, so it carries no timeline; as there are no
    // tracks, no child is left with an index into it.
    if (d.timeline && d.timeline->frames == 1 && d.timeline->tracks.empty() &&
        d.timeline->labels.empty() && d.timeline->events.empty())
      d.timeline.reset();
  }

  // Settles which box the element gets: the SVG's own viewBox when the picture can be read,
  // otherwise the one stated in the module file, otherwise an empty one. A picture that cannot be
  // read does not fail the module.
  void parseArt(const json& j, ElementDef& d, const std::string& here) {
    if (!j.contains("art")) fail(here, "an art element needs \"art\"");
    std::string art = text(j["art"], here, "art");
    // Starts at the module file's folder: for a/b/m.json, ../art/x.svg becomes a/art/x.svg.
    // Normalising gives different spellings of that path one key in warned_.
    d.artPath = (file_.parent_path() / art).lexically_normal();
    std::optional<Rect> stated;
    if (j.contains("viewBox")) {
      const json& b = j["viewBox"];
      if (!b.is_array() || b.size() != 4) fail(here, "viewBox is [x, y, width, height]");
      stated = Rect{coordinate(b[0], here, "viewBox x"), coordinate(b[1], here, "viewBox y"),
                    size(b[2], here, "viewBox width"), size(b[3], here, "viewBox height")};
      if (stated->empty()) fail(here, "a viewBox has a width and a height above 0");
    }
    d.art = svg_(d.artPath);
    if (d.art) {
      d.artBox = d.art->viewBox();
      // The insert stands last so that it runs only on a real mismatch; a picture whose boxes
      // agree is not marked as warned about. The SVG's box is already in artBox and wins either
      // way.
      if (stated && !sameBox(*stated, d.artBox) && warned_.insert(d.artPath).second)
        logWarn("module ", file_.filename().string(), ": ", art, " has the viewBox ",
                boxText(d.artBox), ", not the ", boxText(*stated),
                " the module file states; tools/art-boxes puts it right");
      return;
    }
    // With nothing stated, artBox keeps its empty default.
    if (stated) d.artBox = *stated;
    // Once per picture: every element drawn from it suffers alike.
    if (!warned_.insert(d.artPath).second) return;
    if (stated)
      logWarn("module ", file_.filename().string(), ": ", art,
              " cannot be shown; its elements keep the viewBox ", boxText(*stated),
              " the module file states, and take clicks there");
    else
      logWarn("module ", file_.filename().string(), ": ", art,
              " cannot be shown, and the module file states no viewBox for it: its elements take "
              "no clicks");
  }

  static bool sameBox(const Rect& a, const Rect& b) {
    // The tolerance absorbs rounding in the written numbers: 10 and 10.0000001 count as equal, 10
    // and 10.001 do not.
    auto near = [](double u, double v) { return std::abs(u - v) < 1e-6; };
    return near(a.x, b.x) && near(a.y, b.y) && near(a.w, b.w) && near(a.h, b.h);
  }
  static std::string boxText(const Rect& r) {
    return "[" + show(r.x) + ", " + show(r.y) + ", " + show(r.w) + ", " + show(r.h) + "]";
  }

  void parseText(const json& j, ElementDef& d, const std::string& here) {
    if (j.contains("text")) d.text = text(j["text"], here, "text");
    // Any family: one the program does not ship is stood in for by its first (and logged).
    if (j.contains("font")) d.style.font = text(j["font"], here, "font");
    if (j.contains("bold")) d.style.bold = boolean(j["bold"], here, "bold");
    if (j.contains("size")) d.style.size = number(j["size"], here, "size", 0, kMaxFontSize);
    // number() lets 0 through because its lower bound is inclusive, so 0 is refused here. The
    // check also covers the default size when the file states none.
    if (d.style.size <= 0) fail(here, "size must be above 0");
    if (j.contains("color")) d.style.color = parseColour(j["color"], here + " color");
    if (j.contains("align")) {
      std::string a = text(j["align"], here, "align");
      if (a == "left")
        d.style.align = TextStyle::Align::Left;
      else if (a == "center")
        d.style.align = TextStyle::Align::Center;
      else if (a == "right")
        d.style.align = TextStyle::Align::Right;
      else
        fail(here, "align is left, center or right");
    }
    if (j.contains("leading"))
      d.style.leading = number(j["leading"], here, "leading", 0, kMaxLeading);
    d.width = j.contains("width") ? size(j["width"], here, "width") : 200;
    d.height = j.contains("height") ? size(j["height"], here, "height") : 30;
    if (j.contains("multiline")) d.multiline = boolean(j["multiline"], here, "multiline");
    if (j.contains("wrap")) d.wrap = boolean(j["wrap"], here, "wrap");
    // Comes after both flags are read, so wrap wins over a stated "multiline": false.
    if (d.wrap) d.multiline = true;
    if (j.contains("restrict")) d.restrict = text(j["restrict"], here, "restrict");
    if (j.contains("maxChars")) d.maxChars = maxChars(j["maxChars"], here);
    if (j.contains("readOnly")) d.readOnly = boolean(j["readOnly"], here, "readOnly");
    if (j.contains("background")) d.background = parseColour(j["background"], here + " background");
    if (j.contains("border")) d.border = parseColour(j["border"], here + " border");
  }

  /// A count from 0 (no limit); any count past kMaxCharsCap is no practical limit
  /// either, and is taken as the cap.
  static int maxChars(const json& v, const std::string& here) {
    // Read as a double and not through whole(), which would refuse a count too large for an int.
    // The cast below happens only under the cap: 5000000000 becomes 100000, 12.0 becomes 12, and
    // 12.5 is refused.
    double n = number(v, here, "maxChars", 0, std::numeric_limits<double>::max());
    if (n != std::trunc(n)) fail(here, "maxChars must be a whole number");
    return n >= kMaxCharsCap ? kMaxCharsCap : static_cast<int>(n);
  }

  void parseKeys(const json& ks, Track& t, const std::string& here) {
    if (!ks.is_array()) fail(here, "keys must be a list");
    for (const auto& k : ks) {
      if (!k.is_object() || !k.contains("frame")) fail(here, "every key needs a whole \"frame\"");
      KeyFrame key;
      key.frame = whole(k["frame"], here, "frame", 1, kMaxFrames);
      placement(k, key, here);
      if (k.contains("ease")) {
        std::string e = text(k["ease"], here, "ease");
        // "hold" is not an ease curve but a flag of its own, so it is caught before parseEase,
        // which refuses names it does not know.
        if (e == "hold")
          key.hold = true;
        else if (!parseEase(e, key.ease))
          fail(here, "unknown ease " + e);
      }
      t.keys.push_back(key);
    }
    // Keys may be written in any order. The sort is stable, so keys on the same frame keep their
    // order in the file: frames 10, 1, 10 become 1, then the first 10, then the second.
    std::stable_sort(t.keys.begin(), t.keys.end(),
                     [](const KeyFrame& a, const KeyFrame& b) { return a.frame < b.frame; });
  }

  void parseTimeline(const json& j, ElementDef& d, const std::string& here) {
    auto tl = std::make_shared<Timeline>();
    // Read before labels and events, which are checked against this clip's own frame count.
    if (j.contains("frames")) tl->frames = whole(j["frames"], here, "frames", 1, kMaxFrames);
    if (j.contains("autoplay")) tl->autoplay = boolean(j["autoplay"], here, "autoplay");
    if (j.contains("labels")) {
      const json& ls = j["labels"];
      if (!ls.is_object()) fail(here, "labels must be an object");
      for (const auto& [name, f] : ls.items()) {
        std::string what = "label " + name;
        tl->labels.emplace(name, whole(f, here, what.c_str(), 1, tl->frames));
      }
    }
    if (j.contains("events")) {
      const json& es = j["events"];
      if (!es.is_object()) fail(here, "events must be an object");
      // JSON object keys are texts, so the frame number has to be parsed from one.
      for (const auto& [frameText, list] : es.items()) {
        int frame = 0;
        const char* end = frameText.data() + frameText.size();
        auto [stop, ec] = std::from_chars(frameText.data(), end, frame);
        // The whole text must be the number: "12a" stops short of the end, and "" and "+3" do not
        // parse at all.
        if (ec != std::errc() || stop != end || frame < 1 || frame > tl->frames)
          fail(here, "event frame " + frameText + " is not a frame of this clip");
        std::vector<std::string> items;
        if (list.is_string())
          items.push_back(list.get<std::string>());
        else if (list.is_array())
          for (const auto& a : list) items.push_back(text(a, here, "event"));
        else
          fail(here, "events of a frame are a text or a list of texts");
        for (const auto& item : items) {
          FrameAction action;
          // Parsed while loading, so a mistyped event fails the module now and not when its frame
          // is reached.
          if (!FrameAction::parse(item, action)) fail(here, "cannot read event \"" + item + "\"");
          // Appended, not assigned: "5" and "05" are different JSON keys for the same frame, and
          // the actions of both are kept.
          tl->events[frame].push_back(action);
        }
      }
    }
    d.timeline = std::move(tl);
  }

  /// What building `d` at `depth` costs: how many levels it goes further down and
  /// how many elements it makes, symbols expanded. Refuses a missing symbol, a
  /// symbol that contains itself, and trees past kMaxElementDepth or
  /// kMaxModuleElements, so that the builder never meets them.
  struct Extent {
    int height = 0;
    std::size_t count = 1;
  };
  // Take a symbol whose clip has two plain children: its height is 1 and its count 3. An element
  // made from it gets height 2, one more for the reference, but still count 3. A root holding two
  // such elements has height 3 and count 1 + 3 + 3 = 7.
  Extent measure(const ModuleData& data, const ElementDef& d, const std::string& where, int depth) {
    auto tooDeep = [&] {
      fail(where, "elements nest deeper than " + std::to_string(kMaxElementDepth) +
                      " levels, symbols included");
    };
    if (depth > kMaxElementDepth) tooDeep();
    Extent e;
    if (!d.symbol.empty()) {
      auto it = data.library.find(d.symbol);
      if (it == data.library.end()) fail(where, "no symbol " + d.symbol + " in the library");
      // Each symbol is measured once and its extent reused. Otherwise a chain of 20 symbols, each
      // using the one before it twice, would be walked about a million times.
      auto [m, fresh] = symbols_.try_emplace(d.symbol);
      // The entry is made before the symbol's content is measured, so meeting one that is not done
      // means the walk is still inside that symbol.
      if (!fresh && !m->second.done) fail(where, "symbol " + d.symbol + " contains itself");
      if (fresh) {
        Extent inner = measure(data, it->second, "library/" + d.symbol, depth + 1);
        // m is still valid here although the recursion may have added other symbols: inserting
        // into a std::map does not move its entries.
        m->second = {inner, true};
      }
      e.height = 1 + m->second.extent.height;
      e.count = m->second.extent.count;
    } else {
      for (const auto& c : d.children) {
        Extent ce = measure(data, c, where + "/" + c.name, depth + 1);
        e.height = std::max(e.height, 1 + ce.height);
        e.count += ce.count;
        // Checked after every child so that the sum cannot overflow: each count added is itself
        // within the limit.
        if (e.count > kMaxModuleElements)
          fail(where, "expands to more than " + std::to_string(kMaxModuleElements) + " elements");
      }
    }
    // A reused extent was measured where the symbol was first met, perhaps nearer the top, so its
    // height has to be checked again from this depth.
    if (depth + e.height > kMaxElementDepth) tooDeep();
    if (e.count > kMaxModuleElements)
      fail(where, "expands to more than " + std::to_string(kMaxModuleElements) + " elements");
    return e;
  }

  struct Measured {
    Extent extent;
    // False while the symbol's content is still being measured.
    bool done = false;
  };

  std::filesystem::path file_;
  // Held by reference: the resolver must outlive the parser.
  const SvgResolver& svg_;
  // Pictures already warned about, whether for a differing viewBox or because they cannot be
  // shown.
  std::set<std::filesystem::path> warned_;
  std::map<std::string, Measured, std::less<>> symbols_;
};

}  // namespace

// The file is not opened here: its path is stored in the result, and its folder is where art paths
// start. On success the error text is left as it was, and error may be null.
std::shared_ptr<ModuleData> parseModuleText(std::string_view text,
                                            const std::filesystem::path& file,
                                            const SvgResolver& svg, std::string* error) {
  try {
    return Parser(file, svg).run(text);
  } catch (const BadModule& e) {
    if (error) *error = e.what;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  }
  return nullptr;
}

std::shared_ptr<ModuleData> parseModuleFile(const std::filesystem::path& file,
                                            const SvgResolver& svg, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read the file";
    return nullptr;
  }
  std::stringstream buf;
  // An empty file leaves the buffer empty, and parseModuleText then refuses it as not valid JSON.
  buf << in.rdbuf();
  return parseModuleText(buf.str(), file, svg, error);
}

}  // namespace platform
