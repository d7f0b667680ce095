#pragma once
// The faces Golvix ships in assets/fonts, by the family names its screens use.

#include "platform/render/TextDrawer.h"

namespace golvix {

/// Andika first: it stands in for any family a screen names that is not here.
inline platform::FontTable fontesDoJogo() {
  return {{"Andika", false, "Andika-Regular.ttf"},
          {"Andika", true, "Andika-Bold.ttf"},
          {"Quicksand", true, "Quicksand-Bold.ttf"}};
}

}  // namespace golvix
