/*
 * Finds where one reader-visible character ends in UTF-8 text by walking code points and deciding,
 * pair by pair, whether the next one joins what came before. `proximoGrafema` drives the walk; a
 * table of joining ranges, a flag test and the Hangul classes give it the reasons to join. Nothing
 * is kept between calls, so a caller steps through a text by passing each result back as the next
 * start.
 */
#include "ranking/Grafemas.h"

#include <algorithm>
#include <iterator>

#include "platform/core/Utf8.h"

namespace golvix {

namespace {

struct Faixa {
  // Both ends belong to the range.
  char32_t de, ate;
};

// Combining marks of the scripts a name is likely to be written in, and the
// marks, selectors and modifiers that shape emoji. Sorted.
constexpr Faixa kJuntaAoAnterior[] = {
    {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5},   {0x05C7, 0x05C7},   {0x0610, 0x061A},   {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC},   {0x06DF, 0x06E4},   {0x06E7, 0x06E8},   {0x06EA, 0x06ED}, {0x0900, 0x0903},
    {0x093A, 0x093C},   {0x093E, 0x094F},   {0x0951, 0x0957},   {0x0962, 0x0963}, {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF}, {0x200C, 0x200D},
    {0x20D0, 0x20FF},   {0x302A, 0x302F},   {0x3099, 0x309A},   {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

constexpr char32_t kZwj = 0x200D;

bool juntaAoAnterior(char32_t c) {
  // The range before the first one that starts past `c` is the only one that can hold it, which
  // needs the table sorted and free of overlaps: 0x0301 stops at 0x0483 and is tested against
  // 0x0300–0x036F.
  auto it = std::upper_bound(std::begin(kJuntaAoAnterior), std::end(kJuntaAoAnterior), c,
                             [](char32_t v, const Faixa& f) { return v < f.de; });
  return it != std::begin(kJuntaAoAnterior) && c <= std::prev(it)->ate;
}

bool bandeira(char32_t c) {
  return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Hangul: leading consonants, vowels, trailing consonants, and the precomposed
// syllables with (LVT) or without (LV) a trailing consonant.
enum class Jamo { Nenhum, L, V, T, LV, LVT };

Jamo jamo(char32_t c) {
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0xA960 && c <= 0xA97C)) return Jamo::L;
  if ((c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6)) return Jamo::V;
  if ((c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB)) return Jamo::T;
  // Each LV syllable is followed by its 27 LVT forms: 0xAC00 leaves remainder 0 (LV), 0xAC01
  // leaves 1 (LVT).
  if (c >= 0xAC00 && c <= 0xD7A3) return (c - 0xAC00) % 28 == 0 ? Jamo::LV : Jamo::LVT;
  return Jamo::Nenhum;
}

bool silabaContinua(Jamo antes, Jamo depois) {
  switch (antes) {
    case Jamo::L:
      return depois == Jamo::L || depois == Jamo::V || depois == Jamo::LV || depois == Jamo::LVT;
    case Jamo::LV:
    case Jamo::V:
      return depois == Jamo::V || depois == Jamo::T;
    case Jamo::LVT:
    case Jamo::T:
      return depois == Jamo::T;
    case Jamo::Nenhum:
      return false;
  }
  return false;
}

}  // namespace

std::size_t proximoGrafema(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();
  auto atual = platform::utf8::decode(s, i);
  std::size_t j = i + atual.length;
  if (!atual.valid) return j;
  char32_t antes = atual.codepoint;
  int bandeiras = bandeira(antes) ? 1 : 0;
  while (j < s.size()) {
    auto prox = platform::utf8::decode(s, j);
    if (!prox.valid) break;
    const char32_t c = prox.codepoint;
    bool junta = juntaAoAnterior(c) || antes == kZwj || silabaContinua(jamo(antes), jamo(c));
    // Flags are pairs, so only an odd count so far lets another half in: of four halves in a row,
    // the second joins and the third starts a new cluster.
    if (!junta && bandeira(c) && bandeira(antes) && bandeiras % 2 == 1) junta = true;
    if (!junta) break;
    if (bandeira(c)) ++bandeiras;
    antes = c;
    j += prox.length;
  }
  return j;
}

}  // namespace golvix
