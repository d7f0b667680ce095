#pragma once
// Where one character as a reader sees it (a grapheme cluster) ends, so that
// text is never cut between a letter and its accent, nor inside an emoji.

#include <cstddef>
#include <string_view>

namespace golvix {

/// The start of the cluster after the one that starts at byte `i` of UTF-8 text
/// (s.size() at the end). Marks, joiners and variation selectors stay with what
/// they follow; so do the halves of a flag and the jamo of a Hangul syllable.
/// A byte that is not valid UTF-8 is a cluster of its own.
std::size_t proximoGrafema(std::string_view s, std::size_t i);

}  // namespace golvix
