#include "platform/app/Application.h"
#include "shell/GameModules.h"

int main(int argc, char** argv) {
  return platform::runApplication(argc, argv, "abertura", golvix::registerGameModules);
}
