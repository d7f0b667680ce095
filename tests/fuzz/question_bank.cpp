// A phase's question bank on any bytes, as a teacher's hand-edited file would
// hand them over: it either reads or says why not, and never crashes, hangs or
// overflows. What reads is a bank the phase can ask: 30 questions of four
// different answers, a picture exactly where the phase shows one, each picture a
// true long division whose missing number is the right answer, and every number
// of a picture written back by the game as the value it was read as.

#include <sys/mman.h>
#include <unistd.h>

#include <set>
#include <string>

#include "Harness.h"
#include "match/Banco.h"
#include "match/Racional.h"

namespace {

// The bank is read from a file: an in-memory one, so the run never touches the disk.
struct BankFile {
  int fd = memfd_create("banco", 0);
  std::string path = "/proc/self/fd/" + std::to_string(fd);
};

const BankFile& bankFile() {
  static const BankFile file;
  if (file.fd < 0) fuzz::fail("no memfd for the bank");
  return file;
}

void put(const std::uint8_t* data, std::size_t size) {
  const int fd = bankFile().fd;
  if (ftruncate(fd, 0) != 0 ||
      (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
    fuzz::fail("cannot write the bank to its memfd");
}

void checkNumber(const std::string& text) {
  auto n = golvix::lerNumero(text);
  if (!n) fuzz::fail("a picture's number that does not read passed the check");
  auto again = golvix::lerNumero(golvix::escrever(n->valor, n->casas));
  if (!again || again->valor != n->valor)
    fuzz::fail("a picture's number, written by the game, reads as another value");
}

void checkBank(const golvix::Banco& b) {
  constexpr std::size_t kSlots = golvix::Banco::kPerguntas + 1;
  if (b.Array_pergunta.size() != kSlots || b.alternativa_.size() != kSlots ||
      b.figuras.size() != kSlots)
    fuzz::fail("a bank that read does not hold 30 questions");
  const auto& v = b.variantes;
  if (v.estrelasAtalho < 0 || v.estrelasAtalho > 3 || v.acertoAtalho < 0 || v.figurasDepoisDe < 0 ||
      v.figurasDepoisDe > golvix::Banco::kPerguntas)
    fuzz::fail("a bank's variants out of range passed the check");
  for (std::size_t q = 1; q < kSlots; ++q) {
    const auto& alts = b.alternativa_[q];
    if (alts.size() != 5) fuzz::fail("a question without four answers");
    std::set<std::string> distintas(alts.begin() + 1, alts.end());
    if (distintas.size() != 4 || distintas.count("") != 0)
      fuzz::fail("a question with an empty answer or two alike");
    const bool devia = v.figurasDepoisDe > 0 && static_cast<int>(q) > v.figurasDepoisDe;
    const auto& figura = b.figuras[q];
    if (figura.has_value() != devia) fuzz::fail("a picture where the phase shows none, or none");
    if (!figura) {
      if (b.Array_pergunta[q].empty()) fuzz::fail("a text question with no text");
      continue;
    }
    if (!b.Array_pergunta[q].empty()) fuzz::fail("a picture with a panel text");
    if (golvix::defeitoDaDivisao(*figura)) fuzz::fail("a picture that is no true division");
    if (alts[1] != figura->queFalta()) fuzz::fail("a picture whose right answer is not its box");
    for (const std::string* n :
         {&figura->dividendo, &figura->divisor, &figura->quociente, &figura->resto})
      checkNumber(*n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  put(data, size);
  std::string error;
  auto banco = golvix::lerBanco(bankFile().path, &error);
  if (!banco) {
    if (error.empty()) fuzz::fail("a bank refused without a reason");
    return 0;
  }
  checkBank(*banco);
  return 0;
}
