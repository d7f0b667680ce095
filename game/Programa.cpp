/*
 * Fills in the description that the runtime is started with: identity, first module, settings, the
 * report command and fonts. Only the behaviour table is held by pointer; the report command runs
 * later, through a lambda that captures nothing and takes its store and output streams from the
 * run it is given.
 */
#include "game/Programa.h"

#include "game/Fontes.h"
#include "ranking/EnderecoBase.h"
#include "records/ComandoRelatorio.h"
#include "shell/LeituraEmVozAlta.h"

namespace golvix {

platform::ProgramInfo programaGolvix(const platform::BehaviourTable& comportamentos) {
  platform::ProgramInfo p;
  p.name = "golvix";
  p.version = GOLVIX_VERSION;
  p.summary = "A football game for learning the four operations of arithmetic.";
  p.title = "Golvix";
  p.bandColour = 0x1F3B73;  // the stands' navy
  p.firstModule = "abertura";
  p.builtInAssets = GOLVIX_INSTALLED_ASSETS_DIR;
  p.behaviours = &comportamentos;
  p.settings.push_back({kAjusteEnderecoRanking, "URL", "GOLVIX_RANKING_URL",
                        "base address of the ranking service", kEnderecoRankingPadrao});
  p.settings.push_back({LeituraEmVozAlta::kAjuste, "yes|no", "GOLVIX_READ_ALOUD",
                        "read questions and instructions aloud (Brazilian Portuguese)", "no"});
  p.commands.push_back(
      {"report",
       "print each player's parts and most missed questions, for teachers",
       {{"csv", "FILE", "also write the report as CSV to FILE ('-': print CSV instead)"}},
       [](const platform::CommandRun& run) {
         // Without the csv option the report gets an empty file name; a given value, "-" included,
         // is passed on unchanged.
         auto csv = run.values.find("csv");
         return imprimirRelatorio(run.store, csv == run.values.end() ? "" : csv->second, run.out,
                                  run.err);
       }});
  p.fonts = fontesDoJogo();
  return p;
}

}  // namespace golvix
