// The game's fonts: a line drawn before it was measured measures as it would
// have on its own, so text laid out after its first drawing does not move.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "game/Fontes.h"
#include "platform/sdl/TtfFonts.h"

namespace golvix::test {
namespace {

using namespace platform;

TEST(TtfFonts, DrawingALineFirstLeavesItsWidthAsMeasured) {
  const std::filesystem::path dir = std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "fonts";
  struct Case {
    const char* text;
    double size;
    bool bold;
  };
  const Case cases[] = {
      {"00:55:9", 22, true},  // a clock's reading
      {"00:07:1", 22, true},  //
      {"Ação é só começar!", 20, false},
      {"\tcom um tab", 18, false},  // tabs measure as blanks
      {"2 + 3 = 5", 36.4, true},    // a size between whole pixels
      {"WWWWiiii", 14, false},
  };
  for (const auto& c : cases) {
    TextStyle st;
    st.size = c.size;
    st.bold = c.bold;
    TtfFonts measuredOnly(dir, fontesDoJogo());
    TtfFonts drawnFirst(dir, fontesDoJogo());
    ASSERT_TRUE(measuredOnly.available());
    double alone = measuredOnly.measure(st, c.text);
    int px = static_cast<int>(std::lround(c.size));
    // Drawn for a window twice the stage's size, then at the stage's own.
    ASSERT_TRUE(drawnFirst.drawLine(st, c.text, px * 2)) << c.text;
    ASSERT_TRUE(drawnFirst.drawLine(st, c.text, px)) << c.text;
    EXPECT_DOUBLE_EQ(drawnFirst.measure(st, c.text), alone) << c.text;
    EXPECT_GT(alone, 0) << c.text;
  }
}

}  // namespace
}  // namespace golvix::test
