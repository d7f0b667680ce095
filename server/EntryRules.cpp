#include "server/EntryRules.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "server/MaxPontos.h"
#include "server/Utf8.h"

namespace rank {

namespace {

// Control, format, separator, private and unassigned characters show as nothing, as
// boxes, or turn the text around them; none of them belongs on a board. The zero-width
// joiner and non-joiner are format characters that emoji sequences and some scripts
// need, and they cannot reorder text, so they stay.
bool printable(UChar32 c) {
  if (c == 0x200C || c == 0x200D) return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
      return false;
    default:
      return true;
  }
}

bool allPrintable(std::string_view utf8) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
  auto length = static_cast<std::int32_t>(utf8.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0 || !printable(c)) return false;
  }
  return true;
}

// Creating a break iterator loads rules; one per thread is made once and reused.
int countClusters(std::string_view utf8) {
  thread_local std::unique_ptr<icu::BreakIterator> it = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  if (!it) return -1;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
  it->setText(text);
  int n = 0;
  for (std::int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) ++n;
  // The iterator must not keep pointing into text that is about to go.
  it->setText(icu::UnicodeString());
  return n;
}

bool startsWithForbidden(std::string_view s) {
  return !s.empty() && (s[0] == ' ' || s[0] == '_' || s[0] == '@' || s[0] == '.');
}

const std::string* need(const Query& query, const char* name, std::string& error) {
  const std::string* value = query.find(name);
  if (!value) error = std::string(name) + ": missing";
  return value;
}

}  // namespace

std::optional<std::string> nomeFault(std::string_view nome) {
  if (nome.empty()) return "nome: empty";
  if (!isValidUtf8(nome)) return "nome: not UTF-8 text";
  if (!allPrintable(nome)) return "nome: holds a control or other unprintable character";
  if (startsWithForbidden(nome)) return "nome: starts with a blank, \"_\", \"@\" or \".\"";
  int clusters = countClusters(nome);
  if (clusters < 0) return "nome: cannot be measured";
  if (clusters > kMaxNomeClusters) {
    return "nome: longer than " + std::to_string(kMaxNomeClusters) + " characters";
  }
  return std::nullopt;
}

std::optional<std::string> emailFault(std::string_view email) {
  if (email.empty()) return "email: empty";
  if (!isValidUtf8(email)) return "email: not UTF-8 text";
  if (!allPrintable(email)) return "email: holds a control or other unprintable character";
  if (countCodePoints(email) > kMaxEmailChars) {
    return "email: longer than " + std::to_string(kMaxEmailChars) + " characters";
  }
  return std::nullopt;
}

std::optional<Recording> readRecording(const Query& query, std::string& error) {
  const std::string* nome = need(query, "nome", error);
  const std::string* pontos = nome ? need(query, "pontos", error) : nullptr;
  const std::string* email = pontos ? need(query, "email", error) : nullptr;
  const std::string* numero = email ? need(query, "numero", error) : nullptr;
  if (!numero) return std::nullopt;

  if (auto fault = nomeFault(*nome)) {
    error = *fault;
    return std::nullopt;
  }
  // Digits only: no sign, no blank, no fraction. Leading zeros read as the number they spell.
  long value = 0;
  bool digits = !pontos->empty() && pontos->size() <= 9;
  for (char c : *pontos) {
    if (c < '0' || c > '9') digits = false;
    if (digits) value = value * 10 + (c - '0');
  }
  if (!digits || value < 1 || value > kMaxPontos) {
    error = "pontos: not a whole number from 1 to " + std::to_string(kMaxPontos);
    return std::nullopt;
  }
  if (auto fault = emailFault(*email)) {
    error = *fault;
    return std::nullopt;
  }
  bool fiveDigits = numero->size() == 5;
  for (char c : *numero) fiveDigits = fiveDigits && c >= '0' && c <= '9';
  // The game's form never lets "00000" through: it means no number was typed.
  if (!fiveDigits || *numero == "00000") {
    error = "numero: not five digits";
    return std::nullopt;
  }
  return Recording{*nome, static_cast<int>(value), *email, *numero};
}

}  // namespace rank
