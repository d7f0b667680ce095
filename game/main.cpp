/*
 * Builds the behaviour table as a local of main, because the program description holds only its
 * address while runApplication runs.
 */
#include "game/Comportamentos.h"
#include "game/Programa.h"
#include "platform/app/LeakSuppressions.h"

PLATFORM_LEAK_SUPPRESSIONS

int main(int argc, char** argv) {
  const platform::BehaviourTable comportamentos = golvix::comportamentosDoJogo();
  return platform::runApplication(argc, argv, golvix::programaGolvix(comportamentos));
}
