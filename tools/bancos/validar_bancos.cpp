// golvix-validar-bancos [ASSETS | BANK.banco.json ...]: checks the question
// banks and prints one line per fault; exits 1 when there is any.

#include <cstdio>
#include <filesystem>
#include <vector>

#include "tools/bancos/Validador.h"

int main(int argc, char** argv) {
  using namespace golvix::bancos;
  std::vector<Falha> falhas;
  std::vector<std::filesystem::path> alvos;
  for (int i = 1; i < argc; ++i) alvos.emplace_back(argv[i]);
  if (alvos.empty()) alvos.emplace_back(GOLVIX_ASSETS_DIR);
  int bancos = 0;
  for (const auto& a : alvos) {
    auto f = std::filesystem::is_directory(a) ? validarBancos(a) : validarBanco(a);
    bancos += std::filesystem::is_directory(a) ? 16 : 1;
    falhas.insert(falhas.end(), f.begin(), f.end());
  }
  for (const auto& f : falhas) std::printf("%s\n", f.texto().c_str());
  if (!falhas.empty()) {
    std::printf("%zu faults\n", falhas.size());
    return 1;
  }
  std::printf("%d banks checked, no fault\n", bancos);
  return 0;
}
