#include "shell/Fala.h"

#include <array>
#include <cstdint>
#include <optional>

namespace golvix {
namespace {

constexpr std::array<const char*, 20> kAte19 = {
    "zero",     "um",     "dois",      "três",      "quatro",  "cinco",   "seis",
    "sete",     "oito",   "nove",      "dez",       "onze",    "doze",    "treze",
    "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
constexpr std::array<const char*, 10> kDezenas = {"",         "",          "vinte",    "trinta",
                                                  "quarenta", "cinquenta", "sessenta", "setenta",
                                                  "oitenta",  "noventa"};
constexpr std::array<const char*, 10> kCentenas = {
    "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

bool digito(char c) {
  return c >= '0' && c <= '9';
}
/// A byte of a word: an ASCII letter or digit, or part of a letter beyond ASCII.
bool dePalavra(char c) {
  auto u = static_cast<unsigned char>(c);
  return digito(c) || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
}
bool espaco(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// 1 to 999.
std::string ate999(int n) {
  if (n == 100) return "cem";
  std::string out;
  if (n >= 100) out = kCentenas[static_cast<std::size_t>(n / 100)];
  int r = n % 100;
  if (r == 0) return out;
  if (!out.empty()) out += " e ";
  if (r < 20) return out + kAte19[static_cast<std::size_t>(r)];
  out += kDezenas[static_cast<std::size_t>(r / 10)];
  if (r % 10) out += std::string(" e ") + kAte19[static_cast<std::size_t>(r % 10)];
  return out;
}

/// A whole number below a trillion, said as Brazilians say it.
std::string inteiro(std::uint64_t n) {
  if (n == 0) return "zero";
  struct Grupo {
    std::uint64_t escala;
    const char* um;
    const char* muitos;
  };
  constexpr std::array<Grupo, 4> grupos = {{{1000000000ull, "um bilhão", " bilhões"},
                                            {1000000ull, "um milhão", " milhões"},
                                            {1000ull, "mil", " mil"},
                                            {1ull, nullptr, ""}}};
  std::vector<std::pair<std::string, int>> partes;  // words, value of the group
  for (const Grupo& g : grupos) {
    int v = static_cast<int>((n / g.escala) % 1000);
    if (v == 0) continue;
    partes.emplace_back(v == 1 && g.um ? std::string(g.um) : ate999(v) + g.muitos, v);
  }
  std::string out;
  for (std::size_t i = 0; i < partes.size(); ++i) {
    if (i > 0) {
      // "mil e um", "dois mil e trezentos", but "mil duzentos e dez".
      int v = partes[i].second;
      out += (i + 1 == partes.size() && (v < 100 || v % 100 == 0)) ? " e " : " ";
    }
    out += partes[i].first;
  }
  return out;
}

std::string digitosFalados(std::string_view digitos) {
  std::string out;
  for (char c : digitos) {
    if (!out.empty()) out += ' ';
    out += kAte19[static_cast<std::size_t>(c - '0')];
  }
  return out;
}

/// Where a number in the game's notation starting at `i` ends: digits, then a
/// comma and digits for its decimals.
std::size_t fimDoNumero(std::string_view t, std::size_t i) {
  std::size_t j = i;
  while (j < t.size() && digito(t[j])) ++j;
  if (j + 1 < t.size() && t[j] == ',' && digito(t[j + 1])) {
    j += 1;
    while (j < t.size() && digito(t[j])) ++j;
  }
  return j;
}

const char* operacao(char c) {
  switch (c) {
    case '+':
      return "mais";
    case '-':
      return "menos";
    case 'x':
      return "vezes";
    case ':':
      return "dividido por";
    case '=':
      return "é igual a";
    default:
      return nullptr;
  }
}

/// A term of a sum at `i`: a number or the "?" that stands for one. Its end,
/// or nothing.
std::optional<std::size_t> termo(std::string_view t, std::size_t i) {
  if (i >= t.size()) return std::nullopt;
  if (i > 0 && dePalavra(t[i - 1])) return std::nullopt;
  if (t[i] == '?') return i + 1;
  if (!digito(t[i])) return std::nullopt;
  std::size_t j = fimDoNumero(t, i);
  return j;
}

std::string termoFalado(std::string_view t) {
  return t == "?" ? std::string("quanto") : numeroFalado(t);
}

struct Conta {
  std::size_t fim;
  std::string fala;
  int operacoes;
};

/// The longest sum starting with a term at `i`: term, then operation and term
/// again. Spaces around the signs are optional, but the division sign ":" has
/// its divisor right after it (else it is the colon before a list).
std::optional<Conta> conta(std::string_view t, std::size_t i) {
  auto primeiro = termo(t, i);
  if (!primeiro) return std::nullopt;
  Conta c{*primeiro, termoFalado(t.substr(i, *primeiro - i)), 0};
  for (;;) {
    std::size_t j = c.fim;
    while (j < t.size() && t[j] == ' ') ++j;
    const char* op = j < t.size() ? operacao(t[j]) : nullptr;
    if (!op) break;
    std::size_t k = j + 1;
    if (t[j] != ':')
      while (k < t.size() && t[k] == ' ') ++k;
    // A term glued to a letter is none: "x" is also a letter ("3 xis").
    auto seguinte = termo(t, k);
    if (!seguinte) break;
    c.fala += std::string(" ") + op + " " + termoFalado(t.substr(k, *seguinte - k));
    c.fim = *seguinte;
    ++c.operacoes;
  }
  return c;
}

std::string semEspacosNasPontas(std::string s) {
  std::size_t a = 0, b = s.size();
  while (a < b && espaco(s[a])) ++a;
  while (b > a && espaco(s[b - 1])) --b;
  return s.substr(a, b - a);
}

bool fimDeFrase(char c) {
  return c == '.' || c == '!' || c == '?' || c == ':' || c == ';';
}

}  // namespace

std::string numeroFalado(std::string_view numero) {
  if (numero.empty() || !digito(numero[0]) || fimDoNumero(numero, 0) != numero.size()) return {};
  std::string_view parteInteira = numero.substr(0, numero.find(','));
  std::string out;
  // Past the hundreds of billions only the digits can be said.
  if (parteInteira.size() > 12) {
    out = digitosFalados(parteInteira);
  } else {
    std::uint64_t n = 0;
    for (char c : parteInteira) n = n * 10 + static_cast<std::uint64_t>(c - '0');
    out = inteiro(n);
  }
  if (auto virgula = numero.find(','); virgula != std::string_view::npos) {
    std::string_view decimais = numero.substr(virgula + 1);
    out += " vírgula";
    // "2,05" is "dois vírgula zero cinco".
    std::size_t zeros = 0;
    while (zeros + 1 < decimais.size() && decimais[zeros] == '0') ++zeros;
    for (std::size_t z = 0; z < zeros; ++z) out += " zero";
    out += ' ';
    out += numeroFalado(decimais.substr(zeros));
  }
  return out;
}

std::string falaDoTexto(std::string_view t) {
  std::string out;
  std::size_t i = 0;
  while (i < t.size()) {
    if (auto c = conta(t, i)) {
      if (c->operacoes == 0 && t[i] == '?') {
        // A "?" alone is a sign being talked about ("no lugar do ?"), unless it
        // ends a sentence.
        bool sozinho = (i == 0 || espaco(t[i - 1]));
        out += sozinho ? "ponto de interrogação" : "?";
      } else {
        out += c->fala;
      }
      i = c->fim;
      continue;
    }
    out += t[i];
    ++i;
  }
  return out;
}

std::string falaDaConta(std::string_view conta) {
  std::string fala = semEspacosNasPontas(falaDoTexto(conta));
  if (conta.find('?') != std::string_view::npos && !fala.empty() && fala.back() != '?') fala += '?';
  return fala;
}

std::vector<std::string> partesDaFala(std::string_view texto, std::size_t maximo) {
  // Paragraphs, their lines joined; a bullet line reads as a sentence of its own.
  std::vector<std::string> paragrafos;
  std::string atual;
  auto fecharParagrafo = [&] {
    atual = semEspacosNasPontas(atual);
    if (!atual.empty()) paragrafos.push_back(atual);
    atual.clear();
  };
  std::size_t i = 0;
  while (i <= texto.size()) {
    std::size_t fim = texto.find('\n', i);
    if (fim == std::string_view::npos) fim = texto.size();
    std::string linha(texto.substr(i, fim - i));
    const std::string bolinha = "\u2022";
    std::string l = semEspacosNasPontas(linha);
    if (l.rfind(bolinha, 0) == 0) l = semEspacosNasPontas(l.substr(bolinha.size()));
    if (l.empty()) {
      fecharParagrafo();
    } else {
      if (!atual.empty()) {
        if (!fimDeFrase(atual.back()) && atual.back() != ',') atual += '.';
        atual += ' ';
      }
      atual += l;
    }
    i = fim + 1;
  }
  fecharParagrafo();

  std::vector<std::string> partes;
  for (const std::string& p : paragrafos) {
    std::string falado = falaDoTexto(p);
    if (falado.size() <= maximo) {
      partes.push_back(falado);
      continue;
    }
    // Sentences, gathered up to the length a part may have.
    std::string parte;
    std::size_t inicio = 0;
    for (std::size_t k = 0; k < falado.size(); ++k) {
      bool fim = k + 1 == falado.size() ||
                 (fimDeFrase(falado[k]) && falado[k] != ':' && espaco(falado[k + 1]));
      if (!fim) continue;
      std::string frase = semEspacosNasPontas(falado.substr(inicio, k + 1 - inicio));
      inicio = k + 1;
      if (!parte.empty() && parte.size() + 1 + frase.size() > maximo) {
        partes.push_back(parte);
        parte.clear();
      }
      parte += (parte.empty() ? "" : " ") + frase;
    }
    if (!parte.empty()) partes.push_back(parte);
  }
  return partes;
}

}  // namespace golvix
