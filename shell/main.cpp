/*
 * Hands the whole run to the platform, with a function that registers modules.
 */
#include "platform/app/Application.h"
#include "platform/app/LeakSuppressions.h"
#include "shell/GameModules.h"

GOLVIX_LEAK_SUPPRESSIONS

int main(int argc, char** argv) {
  return platform::runApplication(argc, argv, "abertura", golvix::registerGameModules);
}
