#include "platform/sdl/MixerLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <type_traits>

namespace platform {

const MixerLibrary* mixerLibrary(std::string* error) {
  static std::once_flag once;
  static MixerLibrary lib{};
  static bool ok = false;
  static std::string failure;
  std::call_once(once, [] {
    void* h = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* why = dlerror();
      failure = std::string("SDL_mixer is not installed: ") + (why ? why : "");
      return;
    }
    bool all = true;
    auto bind = [&](auto& slot, const char* name) {
      void* p = dlsym(h, name);
      all = all && p;
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(p);
    };
    bind(lib.Init, "Mix_Init");
    bind(lib.Quit, "Mix_Quit");
    bind(lib.OpenAudio, "Mix_OpenAudio");
    bind(lib.CloseAudio, "Mix_CloseAudio");
    bind(lib.QuerySpec, "Mix_QuerySpec");
    bind(lib.AllocateChannels, "Mix_AllocateChannels");
    bind(lib.ChannelFinished, "Mix_ChannelFinished");
    bind(lib.HookMusicFinished, "Mix_HookMusicFinished");
    bind(lib.LoadWAV_RW, "Mix_LoadWAV_RW");
    bind(lib.FreeChunk, "Mix_FreeChunk");
    bind(lib.LoadMUS, "Mix_LoadMUS");
    bind(lib.FreeMusic, "Mix_FreeMusic");
    bind(lib.PlayChannelTimed, "Mix_PlayChannelTimed");
    bind(lib.PlayMusic, "Mix_PlayMusic");
    bind(lib.HaltChannel, "Mix_HaltChannel");
    bind(lib.HaltMusic, "Mix_HaltMusic");
    bind(lib.Volume, "Mix_Volume");
    bind(lib.VolumeMusic, "Mix_VolumeMusic");
    bind(lib.MusicDuration, "Mix_MusicDuration");
    if (!all) {
      failure = "SDL_mixer is too old: a function is missing";
      return;
    }
    ok = true;
  });
  if (!ok && error) *error = failure;
  return ok ? &lib : nullptr;
}

}  // namespace platform
