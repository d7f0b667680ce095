// Module files as the parser meets them when they are damaged: nested too deep,
// numbers past any sense, pictures that cannot be read.

#include "platform/module/ModuleFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/module/Slot.h"
#include "platform/render/SvgDocument.h"
#include "tests/support/TestGame.h"

namespace golvix::test {
namespace {

using namespace platform;

// The folder of shipped assets, its path set at build time by a macro. The last two tests read
// real modules and pictures from it, while the others write their module text themselves.
const std::filesystem::path kAssets = GOLVIX_DEFAULT_ASSETS;

// A resolver for which no picture ever loads, so an art element can take its box only from the
// `viewBox` its module states.
std::shared_ptr<const SvgDocument> noPicture(const std::filesystem::path&) {
  return nullptr;
}

/// A module whose root holds `children` (the inside of a JSON list).
std::string module(const std::string& children, const std::string& library = "{}") {
  // Both arguments are pasted in as they are: `children` is list items without the brackets, and
  // may be empty, while `library` has to be a whole JSON object. Any mistake in them makes the
  // entire module invalid JSON.
  return R"({"behaviour": "b", "library": )" + library + R"(, "root": {"children": [)" + children +
         "]}}";
}

// A null result means the text was refused, and `error` then holds the reason. The text never
// comes from disk here: `file` is only the path the parser is told the module has, and the default
// names a folder that need not exist.
std::shared_ptr<ModuleData> parse(const std::string& text, std::string* error,
                                  const SvgResolver& svg = noPicture,
                                  const std::filesystem::path& file = "/nowhere/m.json") {
  // Cleared first, so a message left by an earlier call cannot satisfy a test that looks for the
  // same words.
  error->clear();
  return parseModuleText(text, file, svg, error);
}

/// `levels` clips inside each other, the innermost holding a rectangle.
std::string nested(int levels) {
  // Both loops run `levels` times, which keeps the brackets balanced: 1 gives `{"children":
  // [{"kind": "rect"}]}`. Placed in `module()`, the rectangle lies `levels` + 1 below the root, so
  // `nested(31)` puts it at level 32.
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"children": [)";
  s += R"({"kind": "rect"})";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

/// Lines logged while `f` runs.
std::vector<std::string> logged(const std::function<void()>& f) {
  // Static so that the sink, which captures nothing, can still reach the list. Every call shares
  // it, hence the clear before `f` runs and the copy handed back at the end. A call made inside
  // `f` would empty the outer list and take its sink away.
  static std::vector<std::string> lines;
  lines.clear();
  setLogSink([](LogLevel, std::string_view line) { lines.emplace_back(line); });
  f();
  setLogSink(nullptr);
  return lines;
}

TEST(ModuleFile, ElementsNestedTooDeepAreRefusedWithTheirReason) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;  ///< "" when the file is fine
  };
  // Symbol `prefix`i holds `fan` elements made from symbol `prefix`i+1, down to a rectangle.
  auto symbols = [](const std::string& prefix, int count, int fan) {
    // For example, `symbols("s", 1, 2)` gives `s0` with two children, both made from `s1`, and
    // `s1` as a plain rectangle.
    std::string lib = "{";
    for (int i = 0; i < count; ++i) {
      lib.append("\"").append(prefix).append(std::to_string(i)).append(R"(": {"children": [)");
      for (int k = 0; k < fan; ++k)
        lib.append(k ? "," : "")
            .append(R"({"symbol": ")")
            .append(prefix)
            .append(std::to_string(i + 1) + "\"}");
      // The comma can follow every entry because the rectangle's entry is appended after the loop
      // and always comes last.
      lib.append("]},");
    }
    return lib.append("\"")
        .append(prefix)
        .append(std::to_string(count))
        .append(R"(": {"kind": "rect"}})");
  };
  // The text of this library is shallow, as each symbol only names the next. The depth appears
  // when symbols are expanded: `s0` is at level 1 and `s40` would be at level 41, so the limit has
  // to count through symbols as well as through written children.
  std::string chain = symbols("s", 40, 1);
  // The deepest rectangle here is only 7 levels down, so the depth limit does not stop it. Six
  // steps of ten give 10^6 rectangles, which is why the number of elements needs a limit of its
  // own.
  std::string fanOut = symbols("f", 6, 10);  // a million elements
  // Valid JSON, 100,000 lists deep, under a key that describes no element. The case expects it to
  // load: the limit of 32 is about elements, not about brackets in the text.
  std::string deepJson(100000, '[');
  deepJson += std::string(100000, ']');

  // The first two cases sit on either side of the limit, at 32 and 33 levels. In the case of two
  // symbols that hold each other the root has no children, so the loop must be found in the
  // library itself, even though no element uses it.
  const Case cases[] = {
      {"an element 32 levels below the root", module(nested(31)), ""},
      {"one 33 levels below", module(nested(32)), "nest deeper than 32 levels"},
      {"one 30,000 levels below", module(nested(30000)), "nest deeper than 32 levels"},
      {"a chain of symbols", module(R"({"symbol": "s0"})", chain), "symbols included"},
      {"a symbol that holds itself",
       module(R"({"symbol": "a"})", R"({"a": {"children": [{"symbol": "a"}]}})"),
       "symbol a contains itself"},
      {"symbols that hold each other",
       module("",
              R"({"a": {"children": [{"symbol": "b"}]}, "b": {"children": [{"symbol": "a"}]}})"),
       "contains itself"},
      {"symbols that expand to a million elements", module(R"({"symbol": "f0"})", fanOut),
       "more than 100000 elements"},
      {"deep JSON the parser does not read",
       R"({"behaviour": "b", "notes": )" + deepJson + R"(, "root": {}})", ""},
  };
  // An empty `error` asks for a module. Any other asks for null and a message that contains those
  // words, so a refusal for a different reason fails the test.
  for (const auto& c : cases) {
    std::string error;
    auto data = parse(c.text, &error);
    if (!*c.error) {
      EXPECT_NE(data, nullptr) << c.name << ": " << error;
    } else {
      EXPECT_EQ(data, nullptr) << c.name;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
  }
}

TEST(ModuleFile, ADeepFileCannotLoadAndTheLogSaysWhy) {
  TempDir assets;
  // The stream is a temporary, destroyed at the end of this statement, so the file is written out
  // and closed before the game below opens it.
  std::ofstream(assets.path() / "fundo.json") << module(nested(30000));
  std::vector<std::string> lines = logged([&] {
    TestGameOptions o;
    o.assets = assets.path();
    TestGame g(o);
    Slot& slot = g.rt().loadRootModule("fundo");
    // The load is carried out in the next frame, not in the call that asks for it, so the slot's
    // state means something only after this.
    g.frames(1);
    EXPECT_EQ(slot.state(), Slot::State::Failed);
    EXPECT_EQ(slot.content(), nullptr);
  });
  bool told = false;
  // Both phrases must stand in the same line, so that the log ties the reason to the module that
  // failed.
  for (const auto& l : lines)
    told |= l.find("'fundo' not loaded") != std::string::npos &&
            l.find("nest deeper than 32 levels") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST(ModuleFile, NumbersPastTheirRangeAreRefused) {
  struct Case {
    std::string element;
    const char* error;
  };
  // 4294967297 is 2^32 + 1: cut to 32 bits it would become 1, a valid frame, and 4294967298 would
  // become 2, a valid frame for a label. These cases prove that the range is checked before the
  // number is narrowed. `1x` starts with a valid frame, so the whole key has to be a number. A
  // zero `size` or `viewBox` width passes the range check, which starts at 0, and is refused by a
  // second one with its own message.
  const Case cases[] = {
      {R"({"kind": "rect", "x": 1e300})", "x must be from -100000 to 100000"},
      {R"({"kind": "rect", "y": -1e7})", "y must be from -100000 to 100000"},
      {R"({"kind": "rect", "scaleX": 1e6})", "scaleX must be from -1000 to 1000"},
      {R"({"kind": "rect", "rotation": -1.7e308})", "rotation must be from"},
      {R"({"kind": "rect", "width": -1})", "width must be from 0 to 100000"},
      {R"({"kind": "rect", "height": 1e300})", "height must be from 0 to 100000"},
      {R"({"kind": "rect", "radius": -5})", "radius must be from 0"},
      {R"({"kind": "scrollbar", "target": "t", "height": 1e9})", "height must be from 0"},
      {R"({"kind": "text", "size": 0})", "size must be above 0"},
      {R"({"kind": "text", "size": 1e300})", "size must be from 0 to 400"},
      {R"({"kind": "text", "leading": 1e300})", "leading must be from 0 to 10"},
      {R"({"kind": "input", "maxChars": -1})", "maxChars must be from 0"},
      {R"({"kind": "input", "maxChars": 2.5})", "maxChars must be a whole number"},
      {R"({"frames": 4294967297})", "frames must be a whole number from 1 to 100000"},
      {R"({"frames": 1e10})", "frames must be a whole number"},
      {R"({"frames": 10, "labels": {"a": 4294967298}})",
       "label a must be a whole number from 1 to 10"},
      {R"({"frames": 10, "events": {"4294967297": "stop"}})",
       "event frame 4294967297 is not a frame"},
      {R"({"frames": 10, "events": {"1x": "stop"}})", "event frame 1x is not a frame"},
      {R"({"frames": 2, "children": [{"kind": "rect", "keys": [{"frame": 4294967297}]}]})",
       "frame must be a whole number from 1"},
      {R"({"frames": 2, "children": [{"kind": "rect", "keys": [{"frame": 1, "x": 1e300}]}]})",
       "x must be from"},
      {R"({"frames": 2, "children": [{"kind": "rect", "span": [1, 1e12]}]})",
       "span must be a whole number"},
      {R"({"frames": 2, "children": [{"kind": "rect", "span": [0, 2]}]})",
       "span must be a whole number from 1"},
      {R"({"kind": "art", "art": "a.svg", "viewBox": [0, 0, -1, 5]})",
       "viewBox width must be from 0"},
      {R"({"kind": "art", "art": "a.svg", "viewBox": [0, 0, 0, 5]})",
       "a width and a height above 0"},
      {R"({"kind": "art", "art": "a.svg", "viewBox": [1e300, 0, 1, 1]})", "viewBox x must be from"},
      {R"({"kind": "art", "art": "a.svg", "viewBox": [0, 0, 10]})",
       "viewBox is [x, y, width, height]"},
  };
  // Each element is the only child of an otherwise valid module, so the refusal can come only from
  // the number under test.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(parse(module(c.element), &error), nullptr) << c.element;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.element << "\n  said: " << error;
  }
}

TEST(ModuleFile, OpacitiesAndLimitsSaturate) {
  struct Case {
    std::string element;
    // Returns a double whatever the field's own type, so that one table can check whole numbers
    // and opacities alike. The lambdas that dereference `alpha` are used only where the element
    // states one.
    std::function<double(const ElementDef&)> field;
    double value;
  };
  // Here a number too large is brought to the limit instead of refused: `maxChars` of 5e107
  // becomes 100000, and `alpha` of 7 becomes 1. A negative `alpha` rises to 0, whereas the test
  // above expects a negative `maxChars` to be refused. 30.0 counts as a whole number.
  const Case cases[] = {
      {R"({"kind": "input", "maxChars": 5e107})", [](const ElementDef& d) { return d.maxChars; },
       100000},
      {R"({"kind": "input", "maxChars": 30})", [](const ElementDef& d) { return d.maxChars; }, 30},
      {R"({"kind": "input", "maxChars": 30.0})", [](const ElementDef& d) { return d.maxChars; },
       30},
      {R"({"kind": "rect", "alpha": 7})", [](const ElementDef& d) { return *d.alpha; }, 1},
      {R"({"kind": "rect", "alpha": -3})", [](const ElementDef& d) { return *d.alpha; }, 0},
      {R"({"kind": "rect", "alpha": 0.25})", [](const ElementDef& d) { return *d.alpha; }, 0.25},
      {R"({"kind": "rect", "fillAlpha": 2})", [](const ElementDef& d) { return d.fillAlpha; }, 1},
  };
  for (const auto& c : cases) {
    std::string error;
    auto data = parse(module(c.element), &error);
    ASSERT_NE(data, nullptr) << c.element << ": " << error;
    EXPECT_EQ(c.field(data->root.children.at(0)), c.value) << c.element;
  }
  std::string error;
  // The opacity inside a key takes another path, into a track of the parent's timeline, and must
  // be held to the same limit: 1.5 becomes 1.
  auto keyed = parse(
      module(
          R"({"frames": 2, "children": [{"kind": "rect", "keys": [{"frame": 1, "alpha": 1.5}]}]})"),
      &error);
  ASSERT_NE(keyed, nullptr) << error;
  EXPECT_EQ(keyed->root.children[0].timeline->tracks.at(0).keys.at(0).alpha, 1.0);
}

TEST(ModuleFile, ArtThatCannotBeReadKeepsTheViewBoxItsFileStates) {
  // Three elements but two pictures: `a` and `b` share a file, and `c` states no box at all.
  const std::string text =
      module(R"({"name": "a", "kind": "art", "art": "btn.svg", "viewBox": [-100, -40, 200, 80]},
                {"name": "b", "kind": "art", "art": "btn.svg", "viewBox": [-100, -40, 200, 80]},
                {"name": "c", "kind": "art", "art": "sem.svg"})");
  std::shared_ptr<ModuleData> data;
  std::string error;
  std::vector<std::string> lines = logged([&] { data = parse(text, &error); });
  ASSERT_NE(data, nullptr) << error;
  const auto& c = data->root.children;
  EXPECT_EQ(c[0].artBox.x, -100);
  EXPECT_EQ(c[0].artBox.y, -40);
  EXPECT_EQ(c[0].artBox.w, 200);
  EXPECT_EQ(c[1].artBox.h, 80);
  // With neither a picture nor a stated box there is nothing to take a size from, so the box stays
  // empty, and the log line for this picture has to mention the lost clicks.
  EXPECT_TRUE(c[2].artBox.empty());
  ASSERT_EQ(lines.size(), 2u) << "once per picture";
  EXPECT_NE(lines[0].find("btn.svg cannot be shown"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("sem.svg cannot be shown"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("no clicks"), std::string::npos) << lines[1];
}

TEST(ModuleFile, APictureThatLoadsHasItsOwnViewBoxAndAWrongStatedOneIsLogged) {
  auto load = [](const std::filesystem::path& f) { return SvgDocument::load(f); };
  std::shared_ptr<ModuleData> data;
  std::string error;
  std::vector<std::string> lines = logged([&] {
    // The path given for the module matters here: the picture's path is relative to the folder of
    // that file, which makes it the same file that is loaded directly below.
    data = parse(
        module(R"({"kind": "art", "art": "art/main/btnAdicao.svg", "viewBox": [0, 0, 1, 1]})"),
        &error, load, kAssets / "main.json");
  });
  ASSERT_NE(data, nullptr) << error;
  // The expected box is read from the picture, not written here, so redrawing the button does not
  // break the test.
  Rect real = SvgDocument::load(kAssets / "art/main/btnAdicao.svg")->viewBox();
  EXPECT_EQ(data->root.children[0].artBox.w, real.w);
  EXPECT_EQ(data->root.children[0].artBox.x, real.x);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("tools/art-boxes"), std::string::npos) << lines[0];
}

TEST(ModuleFile, ShippedModulesStateTheViewBoxOfEveryPicture) {
  int pictures = 0;
  // A `std::function`, because the lambda calls itself for the children. A failed ASSERT inside it
  // leaves only the current call, so the elements beside that one are still checked.
  std::function<void(const ElementDef&, const std::string&)> walk = [&](const ElementDef& d,
                                                                        const std::string& file) {
    // An element made from a symbol is left out, since the library is walked separately and the
    // picture is checked there, where its box is stated.
    if (d.kind == ElementKind::Art && d.symbol.empty()) {
      ++pictures;
      auto svg = SvgDocument::load(d.artPath);
      ASSERT_NE(svg, nullptr) << d.artPath;
      Rect want = svg->viewBox(), stated = d.artBox;
      EXPECT_TRUE(stated.x == want.x && stated.y == want.y && stated.w == want.w &&
                  stated.h == want.h)
          << file << ": " << d.artPath.filename() << " states no viewBox or a wrong one; "
          << "run tools/art-boxes";
    }
    for (const auto& c : d.children) walk(c, file);
  };
  for (const auto& e : std::filesystem::recursive_directory_iterator(kAssets)) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("\"behaviour\"") == std::string::npos) continue;  // a question bank
    std::string error;
    std::shared_ptr<ModuleData> data;
    // Read as if no picture loaded: each art element then holds what its file states.
    logged([&] { data = parse(text, &error, noPicture, e.path()); });
    ASSERT_NE(data, nullptr) << e.path() << ": " << error;
    walk(data->root, e.path().filename().string());
    for (const auto& [name, def] : data->library) walk(def, e.path().filename().string());
  }
  // Guards against passing with nothing checked, as would happen if the folder held no modules or
  // the walk found no art. A picture used by several elements counts once for each.
  EXPECT_GT(pictures, 100);
}

}  // namespace
}  // namespace golvix::test
