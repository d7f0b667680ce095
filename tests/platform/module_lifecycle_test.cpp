// Loading screen modules into slots, and unloading them from inside their own
// handlers: afterwards nothing of theirs may run and no memory of theirs is left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/display/Clip.h"
#include "platform/module/BehaviourTable.h"
#include "platform/module/Module.h"
#include "platform/module/Slot.h"
#include "tests/support/TestGame.h"

namespace golvix::test {
namespace {

using namespace platform;

/// What the fixtures did after the point where nothing of theirs should run.
struct Tally {
  // The pending-work counters must stay at 0 once a module is closed. `hostCalls` instead counts
  // the steps that handlers complete after an unload, so there a missing count is the failure.
  int timers = 0, frames = 0, tweenSteps = 0, soundEnds = 0, httpAnswers = 0, hostCalls = 0;
  int removedNotices = 0;
  bool scopeAliveAtNotice = false;
};
// Global because the slots create the modules, leaving a test no chance to hand them an object of
// its own. `SetUp` resets it before every test.
Tally tally;
/// The module the next host loads into its slot.
std::string hostChild;

class FixtureHost : public Module {
 public:
  Slot* slot = nullptr;
  void start() override {
    // `hostChild` is read once, here, so it must be set before the host is loaded. Left empty, it
    // gives a host with no child and a null `slot`.
    if (hostChild.empty()) return;
    slot = &loadModule(hostChild);
    slot->setName("slot");
  }
  void chamado() { ++tally.hostCalls; }
  void fecharFilho() {
    // The slot outlives its content: `slot` is not cleared, so a second call reaches a slot that
    // is already empty, and tests can still read its state.
    if (slot) slot->unload();
  }
};

/// Arms every kind of pending work, then closes itself from its button.
class FixtureCloser : public Module {
 public:
  void start() override {
    auto* host = this->host<FixtureHost>();
    ASSERT_NE(host, nullptr);
    defineAction("noQuadro", [] { ++tally.frames; });
    // This timer and the two-second tween both end well within the 3000 ms that the tests wait, so
    // whatever survived the unload would show in the tally.
    after(500, [] { ++tally.timers; });
    Element* bola = find("bola");
    runtime().tweens().start(*bola, {.alpha = 0.0}, 2.0, Ease::Linear, &scope());
    ASSERT_TRUE(playSound("sounds/beep.mp3", 1, [] { ++tally.soundEnds; }).ok());
    runtime().http().post(
        "http://127.0.0.1:1/x", [](const HttpResponse&) { ++tally.httpAnswers; }, &scope());
    // Records the order of an unload: the notice must arrive while `unloaded()` is still false,
    // before the module's scope is stopped.
    root().addRemovedHandler([this] {
      ++tally.removedNotices;
      tally.scopeAliveAtNotice = !unloaded();
    });
    find("btnFechar")
        ->setOnClick(
            [this, host] {
              // From here on the module is unloaded while its own handler is on the stack. The
              // lines after it use `this` and the captured `host`, which works only if the
              // module's memory is kept until the handler returns.
              host->fecharFilho();
              // Still inside our own handler: our memory and our host are still there.
              closedBeforeReturn = unloaded();
              host->chamado();
              after(1, [] { ++tally.timers; });  // a cancelled module arms nothing
            },
            &scope());
  }
  bool closedBeforeReturn = false;
};

class FixtureMiddle : public Module {
 public:
  Slot* innerSlot = nullptr;
  void start() override {
    innerSlot = &loadModule("inner");
    innerSlot->setName("innerSlot");
  }
  /// The inner module calls this from its timer: close it, then ask our own host
  /// to close us, all in that one call.
  void innerCalls() {
    // Called from the inner module's timer, so two modules are closed while both have code on the
    // stack: first the caller, then this one through its host. The count after that shows that the
    // method ran to its end.
    innerSlot->unload();
    host<FixtureHost>()->fecharFilho();
    ++tally.hostCalls;
  }
};

class FixtureInner : public Module {
 public:
  void start() override {
    defineAction("noQuadro", [] { ++tally.frames; });
    after(100, [this] {
      auto* middle = host<FixtureMiddle>();
      ASSERT_NE(middle, nullptr);
      middle->innerCalls();
      // Both modules are gone from the display now, and this handler goes on.
      ++tally.hostCalls;
      // Armed after the unload, so it must never fire, just like the 300 ms timer below that was
      // armed before it.
      after(1, [] { ++tally.timers; });
    });
    after(300, [] { ++tally.timers; });
  }
};

class FixtureRelative : public Module {
 public:
  Slot* slot = nullptr;
  // The path is given without a folder, and the module asking for it lies in `sub`, so it has to
  // lead to `sub/leaf`.
  void start() override { slot = &loadModule("leaf"); }
};

class ModuleLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    // The live counts are taken before the test builds its game, so tests compare differences and
    // do not depend on what was alive already.
    tally = {};
    modulesBefore = Module::liveCount();
    elementsBefore = Element::liveCount();
  }
  // The name is set just before the host loads and cleared straight after, so a host loaded later
  // does not pick up this child. The reference returned is valid only while the host stays loaded.
  FixtureHost& hostWith(TestGame& g, const std::string& child) {
    hostChild = child;
    Slot& s = g.load("host");
    hostChild.clear();
    g.frames(1);  // the child loads one frame after the host
    auto* host = dynamic_cast<FixtureHost*>(s.module());
    EXPECT_NE(host, nullptr);
    return *host;
  }
  long modulesBefore = 0, elementsBefore = 0;
};

TestGameOptions fixtures() {
  TestGameOptions o;
  o.assets = std::filesystem::path(GOLVIX_TEST_FIXTURES) / "modules";
  o.behaviours = BehaviourTable()
                     .add<FixtureHost>("fixture_host")
                     .add<FixtureCloser>("fixture_closer")
                     .add<FixtureMiddle>("fixture_middle")
                     .add<FixtureInner>("fixture_inner")
                     .add<FixtureRelative>("fixture_relative");
  return o;
}

TEST_F(ModuleLifecycle, AModuleClosingItselfInItsClickHandlerLeavesNothingRunning) {
  {
    // The inner block destroys the game before the last two checks, which then expect every module
    // and element to be gone, the host's included.
    TestGame g(fixtures());
    FixtureHost& host = hostWith(g, "closer");
    ASSERT_EQ(host.slot->state(), Slot::State::Loaded);
    ASSERT_EQ(g.audio().playing().size(), 1u);
    ASSERT_EQ(g.http().pendingCount(), 1u);
    g.frames(1);

    g.click("btnFechar");
    // One call proves that the handler went on past the unload and could still reach its host.
    EXPECT_EQ(tally.hostCalls, 1);
    EXPECT_EQ(tally.removedNotices, 1);
    EXPECT_TRUE(tally.scopeAliveAtNotice) << "the removal notice comes before the scope stops";
    EXPECT_EQ(host.slot->state(), Slot::State::Empty);
    EXPECT_EQ(host.slot->content(), nullptr);
    EXPECT_TRUE(g.audio().playing().empty()) << "its sound stops at once";
    EXPECT_EQ(g.http().pendingCount(), 0u);

    // Long enough for the 500 ms timer and the two-second tween to have ended, had either been
    // left running.
    g.wait(3000);
    EXPECT_EQ(tally.timers, 0);
    EXPECT_EQ(tally.frames, 0);
    EXPECT_EQ(tally.soundEnds, 0);
    EXPECT_EQ(tally.httpAnswers, 0);
    EXPECT_EQ(g.rt().tweens().count(), 0u);
    EXPECT_EQ(g.rt().scheduler().size(), 0u);
    EXPECT_EQ(Module::liveCount(), modulesBefore + 1) << "only the host is left";
  }
  EXPECT_EQ(Module::liveCount(), modulesBefore);
  EXPECT_EQ(Element::liveCount(), elementsBefore);
}

TEST_F(ModuleLifecycle, NestedModulesClosedFromTheInnerOnesTimerInOneCall) {
  {
    TestGame g(fixtures());
    FixtureHost& host = hostWith(g, "middle");
    // Each level of nesting needs a frame to load: the middle module came in with `hostWith`, and
    // the inner one follows here.
    g.frames(2);
    ASSERT_EQ(host.slot->state(), Slot::State::Loaded);
    long withAll = Module::liveCount();
    // The host, the middle and the inner module.
    EXPECT_EQ(withAll, modulesBefore + 3);
    g.frames(2);
    EXPECT_GT(tally.frames, 0);
    int framesBefore = tally.frames;

    g.wait(150);  // the inner timer fires at 100 ms
    // One count from the end of `innerCalls`, and one from the inner timer after that call
    // returned.
    EXPECT_EQ(tally.hostCalls, 2);
    EXPECT_EQ(host.slot->state(), Slot::State::Empty);
    EXPECT_EQ(Module::liveCount(), modulesBefore + 1);
    // Goes past the 300 ms timer and the one armed for 1 ms after the unload; neither may fire.
    g.wait(1000);
    EXPECT_EQ(tally.timers, 0);
    EXPECT_EQ(tally.frames, framesBefore);
    EXPECT_EQ(g.rt().scheduler().size(), 0u);
  }
  EXPECT_EQ(Module::liveCount(), modulesBefore);
  EXPECT_EQ(Element::liveCount(), elementsBefore);
}

TEST_F(ModuleLifecycle, HomeStyleUnloadFromOutsideStopsAModuleMidWork) {
  TestGame g(fixtures());
  FixtureHost& host = hostWith(g, "closer");
  g.frames(3);
  // This time the unload comes from the test, with none of the module's code on the stack. Calling
  // it twice must still give a single removal notice.
  host.fecharFilho();
  host.fecharFilho();  // idempotent
  g.wait(3000);
  EXPECT_EQ(tally.removedNotices, 1);
  // The counters only ever rise, so a sum of 0 means that each of them is 0.
  EXPECT_EQ(tally.timers + tally.frames + tally.soundEnds + tally.httpAnswers, 0);
}

TEST_F(ModuleLifecycle, ModulesThatCannotLoadLeaveTheSlotEmptyAndSaySo) {
  struct Case {
    const char* path;
    const char* logged;
  };
  // Each path fails at a different step: finding the file, reading its JSON, its behaviour, a
  // symbol or an element's kind. The last two are refused for the path itself, one climbing out of
  // the folder and the other absolute.
  const Case cases[] = {
      {"missing", "missing"},          {"badjson", "not valid JSON"},
      {"nobehaviour", "no behaviour"}, {"nosymbol", "no symbol ghost"},
      {"badkind", "unknown kind"},     {"../host", "bad path"},
      {"/etc/passwd", "bad path"},
  };
  static std::vector<std::string> lines;
  setLogSink([](LogLevel, std::string_view line) { lines.emplace_back(line); });
  for (const auto& c : cases) {
    lines.clear();
    TestGame g(fixtures());
    long modules = Module::liveCount();
    Slot& slot = g.rt().loadRootModule(c.path);
    // Both start at the opposite of what is expected, so the test passes only if the callback
    // really ran and reported a failure.
    bool told = false, result = true;
    // Set before the frame below, in which the load is tried and the answer given.
    slot.setOnLoaded([&](bool ok) {
      told = true;
      result = ok;
    });
    g.frames(1);
    EXPECT_TRUE(told) << c.path;
    EXPECT_FALSE(result) << c.path;
    EXPECT_EQ(slot.state(), Slot::State::Failed) << c.path;
    EXPECT_EQ(slot.content(), nullptr) << c.path;
    EXPECT_EQ(Module::liveCount(), modules) << c.path;
    bool found = false;
    for (const auto& l : lines) found |= l.find(c.logged) != std::string::npos;
    EXPECT_TRUE(found) << c.path << ": no diagnostic mentioning '" << c.logged << "'";
  }
  setLogSink(nullptr);
}

TEST_F(ModuleLifecycle, PathsAreRelativeToTheFolderOfTheModuleThatAsks) {
  TestGame g(fixtures());
  Slot& s = g.rt().loadRootModule("sub/relative");
  // One frame for the outer module and one for the leaf it asks for in `start`.
  g.frames(2);
  auto* rel = dynamic_cast<FixtureRelative*>(s.module());
  ASSERT_NE(rel, nullptr);
  ASSERT_EQ(rel->slot->state(), Slot::State::Loaded);
  EXPECT_EQ(rel->slot->module()->modulePath(), "sub/leaf");
  EXPECT_NE(rel->slot->content()->find("folha"), nullptr);
  EXPECT_EQ(rel->slot->module()->host<FixtureRelative>(), rel);
}

TEST_F(ModuleLifecycle, SymbolsAreCreatedByNamesComposedAtRunTime) {
  TestGame g(fixtures());
  FixtureHost& host = hostWith(g, "closer");
  Module* closer = host.slot->module();
  ASSERT_NE(closer, nullptr);
  for (int i : {1, 2}) {
    // The first symbol has no number in its name: 1 gives `item` and 2 gives `item2`.
    std::string name = i == 1 ? "item" : "item" + std::to_string(i);
    auto e = closer->createSymbol(name);
    ASSERT_NE(e, nullptr) << name;
  }
  EXPECT_NE(closer->createSymbol("item2")->find("dentro"), nullptr);
  // A name that the library lacks gives null, so code that composes names can try one and see
  // whether it exists.
  EXPECT_EQ(closer->createSymbol("item3"), nullptr);
}

}  // namespace
}  // namespace golvix::test
