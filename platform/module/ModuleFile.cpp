#include "platform/module/ModuleFile.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Ease.h"

namespace platform {
namespace {

using nlohmann::json;

/// Thrown inside the parser only; parseModuleFile turns it into an error text.
struct BadModule {
  std::string what;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw BadModule{where + ": " + what};
}

std::uint32_t parseColour(const json& v, const std::string& where) {
  if (!v.is_string()) fail(where, "a colour is a text like \"#1B2A3A\"");
  std::string s = v.get<std::string>();
  if (s.size() != 7 || s[0] != '#') fail(where, "a colour is a text like \"#1B2A3A\"");
  std::uint32_t out = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    char c = s[i];
    int d = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : -1;
    if (d < 0) fail(where, "bad colour " + s);
    out = out * 16 + static_cast<std::uint32_t>(d);
  }
  return out;
}

class Parser {
 public:
  Parser(const std::filesystem::path& file, const SvgResolver& svg) : file_(file), svg_(svg) {}

  std::shared_ptr<ModuleData> run() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) throw BadModule{"cannot read the file"};
    std::stringstream buf;
    buf << in.rdbuf();
    json doc = json::parse(buf.str(), nullptr, false);
    if (doc.is_discarded()) throw BadModule{"not valid JSON"};
    if (!doc.is_object()) throw BadModule{"the file is not a JSON object"};
    auto data = std::make_shared<ModuleData>();
    data->file = file_;
    if (doc.contains("format") && doc["format"] != 1) throw BadModule{"unknown format"};
    if (!doc.contains("behaviour") || !doc["behaviour"].is_string())
      throw BadModule{"it names no behaviour"};
    data->behaviour = doc["behaviour"].get<std::string>();
    if (doc.contains("library")) {
      const json& lib = doc["library"];
      if (!lib.is_object()) throw BadModule{"library must be an object"};
      for (const auto& [name, def] : lib.items()) {
        ElementDef d;
        parseElement(def, d, "library/" + name, nullptr);
        data->library.emplace(name, std::move(d));
      }
    }
    if (!doc.contains("root")) throw BadModule{"no root"};
    parseElement(doc["root"], data->root, "root", nullptr);
    data->root.kind = ElementKind::Clip;
    for (const auto& [name, def] : data->library) checkSymbols(*data, def, "library/" + name);
    checkSymbols(*data, data->root, "root");
    return data;
  }

 private:
  static double number(const json& v, const std::string& where, const char* field) {
    if (!v.is_number()) fail(where, std::string(field) + " must be a number");
    return v.get<double>();
  }
  static bool boolean(const json& v, const std::string& where, const char* field) {
    if (!v.is_boolean()) fail(where, std::string(field) + " must be true or false");
    return v.get<bool>();
  }
  static std::string text(const json& v, const std::string& where, const char* field) {
    if (!v.is_string()) fail(where, std::string(field) + " must be a text");
    return v.get<std::string>();
  }

  void parseElement(const json& j, ElementDef& d, const std::string& where, Timeline* parentTl) {
    if (!j.is_object()) fail(where, "an element is a JSON object");
    auto opt = [&](const char* key, std::optional<double>& out) {
      if (j.contains(key)) out = number(j[key], where, key);
    };
    auto optBool = [&](const char* key, std::optional<bool>& out) {
      if (j.contains(key)) out = boolean(j[key], where, key);
    };
    if (j.contains("name")) d.name = text(j["name"], where, "name");
    std::string here = d.name.empty() ? where : where + "/" + d.name;
    if (j.contains("symbol")) d.symbol = text(j["symbol"], here, "symbol");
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
    opt("x", d.x);
    opt("y", d.y);
    opt("scaleX", d.scaleX);
    opt("scaleY", d.scaleY);
    opt("rotation", d.rotation);
    opt("alpha", d.alpha);
    optBool("visible", d.visible);
    optBool("mouse", d.mouse);
    optBool("hand", d.hand);

    switch (d.kind) {
      case ElementKind::Art: {
        if (!j.contains("art")) fail(here, "an art element needs \"art\"");
        d.artPath = (file_.parent_path() / text(j["art"], here, "art")).lexically_normal();
        d.art = svg_(d.artPath);
        break;
      }
      case ElementKind::Shape:
      case ElementKind::ScrollPane:
        if (j.contains("width")) d.width = number(j["width"], here, "width");
        if (j.contains("height")) d.height = number(j["height"], here, "height");
        if (j.contains("fill")) d.fill = parseColour(j["fill"], here + " fill");
        if (j.contains("fillAlpha")) d.fillAlpha = number(j["fillAlpha"], here, "fillAlpha");
        if (j.contains("radius")) d.radius = number(j["radius"], here, "radius");
        break;
      case ElementKind::Text:
      case ElementKind::Input:
        parseText(j, d, here);
        break;
      case ElementKind::ScrollBar:
        if (!j.contains("target")) fail(here, "a scroll bar needs a \"target\"");
        d.target = text(j["target"], here, "target");
        d.height = j.contains("height") ? number(j["height"], here, "height") : 200;
        d.width = j.contains("width") ? number(j["width"], here, "width") : 16;
        break;
      default:
        break;
    }

    // This element's life on its parent's timeline.
    if (j.contains("keys") || j.contains("span")) {
      if (!parentTl) fail(here, "keys and span need a parent clip");
      Track t;
      if (j.contains("span")) {
        const json& s = j["span"];
        if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() ||
            !s[1].is_number_integer())
          fail(here, "span is [from, to]");
        t.from = s[0].get<int>();
        t.to = s[1].get<int>();
      }
      if (j.contains("keys")) parseKeys(j["keys"], t, here);
      parentTl->tracks.push_back(std::move(t));
      d.trackIndex = static_cast<int>(parentTl->tracks.size()) - 1;
    }

    if (d.kind == ElementKind::Clip) parseTimeline(j, d, here);
    if (j.contains("children")) {
      if (d.kind != ElementKind::Clip) fail(here, "only clips have children");
      if (!d.symbol.empty()) fail(here, "an element made from a symbol takes its children from it");
      const json& cs = j["children"];
      if (!cs.is_array()) fail(here, "children must be a list");
      for (std::size_t i = 0; i < cs.size(); ++i) {
        ElementDef c;
        parseElement(cs[i], c, here + "[" + std::to_string(i) + "]", d.timeline.get());
        d.children.push_back(std::move(c));
      }
    }
    if (d.timeline && d.timeline->frames == 1 && d.timeline->tracks.empty() &&
        d.timeline->labels.empty() && d.timeline->events.empty())
      d.timeline.reset();
  }

  void parseText(const json& j, ElementDef& d, const std::string& here) {
    if (j.contains("text")) d.text = text(j["text"], here, "text");
    if (j.contains("font")) {
      d.style.font = text(j["font"], here, "font");
      if (d.style.font != "Andika" && d.style.font != "Quicksand")
        fail(here, "font is Andika or Quicksand");
    }
    if (j.contains("bold")) d.style.bold = boolean(j["bold"], here, "bold");
    if (j.contains("size")) d.style.size = number(j["size"], here, "size");
    if (d.style.size <= 0 || d.style.size > 400) fail(here, "size out of range");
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
    if (j.contains("leading")) d.style.leading = number(j["leading"], here, "leading");
    d.width = j.contains("width") ? number(j["width"], here, "width") : 200;
    d.height = j.contains("height") ? number(j["height"], here, "height") : 30;
    if (j.contains("multiline")) d.multiline = boolean(j["multiline"], here, "multiline");
    if (j.contains("wrap")) d.wrap = boolean(j["wrap"], here, "wrap");
    if (d.wrap) d.multiline = true;
    if (j.contains("restrict")) d.restrict = text(j["restrict"], here, "restrict");
    if (j.contains("maxChars"))
      d.maxChars = static_cast<int>(number(j["maxChars"], here, "maxChars"));
    if (j.contains("readOnly")) d.readOnly = boolean(j["readOnly"], here, "readOnly");
    if (j.contains("background")) d.background = parseColour(j["background"], here + " background");
    if (j.contains("border")) d.border = parseColour(j["border"], here + " border");
  }

  void parseKeys(const json& ks, Track& t, const std::string& here) {
    if (!ks.is_array()) fail(here, "keys must be a list");
    for (const auto& k : ks) {
      if (!k.is_object() || !k.contains("frame") || !k["frame"].is_number_integer())
        fail(here, "every key needs a whole \"frame\"");
      KeyFrame key;
      key.frame = k["frame"].get<int>();
      auto opt = [&](const char* name, std::optional<double>& out) {
        if (k.contains(name)) out = number(k[name], here, name);
      };
      opt("x", key.x);
      opt("y", key.y);
      opt("scaleX", key.scaleX);
      opt("scaleY", key.scaleY);
      opt("rotation", key.rotation);
      opt("alpha", key.alpha);
      if (k.contains("ease")) {
        std::string e = text(k["ease"], here, "ease");
        if (e == "hold")
          key.hold = true;
        else if (!parseEase(e, key.ease))
          fail(here, "unknown ease " + e);
      }
      t.keys.push_back(key);
    }
    std::stable_sort(t.keys.begin(), t.keys.end(),
                     [](const KeyFrame& a, const KeyFrame& b) { return a.frame < b.frame; });
  }

  void parseTimeline(const json& j, ElementDef& d, const std::string& here) {
    auto tl = std::make_shared<Timeline>();
    if (j.contains("frames")) {
      if (!j["frames"].is_number_integer() || j["frames"].get<int>() < 1)
        fail(here, "frames must be a whole number from 1");
      tl->frames = j["frames"].get<int>();
    }
    if (j.contains("autoplay")) tl->autoplay = boolean(j["autoplay"], here, "autoplay");
    if (j.contains("labels")) {
      const json& ls = j["labels"];
      if (!ls.is_object()) fail(here, "labels must be an object");
      for (const auto& [name, f] : ls.items()) {
        if (!f.is_number_integer() || f.get<int>() < 1 || f.get<int>() > tl->frames)
          fail(here, "label " + name + " is not a frame of this clip");
        tl->labels.emplace(name, f.get<int>());
      }
    }
    if (j.contains("events")) {
      const json& es = j["events"];
      if (!es.is_object()) fail(here, "events must be an object");
      for (const auto& [frameText, list] : es.items()) {
        int frame = 0;
        try {
          frame = std::stoi(frameText);
        } catch (...) {
          fail(here, "event frame " + frameText + " is not a number");
        }
        if (frame < 1 || frame > tl->frames)
          fail(here, "event at frame " + frameText + " is outside the clip");
        std::vector<std::string> items;
        if (list.is_string())
          items.push_back(list.get<std::string>());
        else if (list.is_array())
          for (const auto& a : list) items.push_back(text(a, here, "event"));
        else
          fail(here, "events of a frame are a text or a list of texts");
        for (const auto& item : items) {
          FrameAction action;
          if (!FrameAction::parse(item, action)) fail(here, "cannot read event \"" + item + "\"");
          tl->events[frame].push_back(action);
        }
      }
    }
    d.timeline = std::move(tl);
  }

  void checkSymbols(const ModuleData& data, const ElementDef& d, const std::string& where) {
    if (!d.symbol.empty() && !data.library.count(d.symbol))
      fail(where, "no symbol " + d.symbol + " in the library");
    for (const auto& c : d.children) checkSymbols(data, c, where + "/" + c.name);
  }

  std::filesystem::path file_;
  const SvgResolver& svg_;
};

}  // namespace

std::shared_ptr<ModuleData> parseModuleFile(const std::filesystem::path& file,
                                            const SvgResolver& svg, std::string* error) {
  try {
    return Parser(file, svg).run();
  } catch (const BadModule& e) {
    if (error) *error = e.what;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  }
  return nullptr;
}

}  // namespace platform
