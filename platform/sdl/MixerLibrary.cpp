/*
 * Looks up by name the SDL_mixer functions that SdlAudio calls and gathers them in one table of
 * pointers, which every caller in the process shares.
 */
#include "platform/sdl/MixerLibrary.h"

#include "platform/core/OpenedLibrary.h"

namespace platform {

const MixerLibrary* mixerLibrary(std::string* error) {
  // A local static, so the first call builds it and a call arriving meanwhile from another thread
  // waits for that.
  static OpenedOnce<MixerLibrary> mixer(
      "SDL_mixer", {"libSDL2_mixer-2.0.so.0"},
      [](const OpenedLibrary& so, MixerLibrary& lib) -> std::string {
        // &= does not short-circuit, so a failed lookup leaves the later ones still tried, and one
        // failure keeps this false.
        bool all = true;
        all &= so.bind(lib.Init, "Mix_Init");
        all &= so.bind(lib.Quit, "Mix_Quit");
        all &= so.bind(lib.OpenAudio, "Mix_OpenAudio");
        all &= so.bind(lib.CloseAudio, "Mix_CloseAudio");
        all &= so.bind(lib.QuerySpec, "Mix_QuerySpec");
        all &= so.bind(lib.AllocateChannels, "Mix_AllocateChannels");
        all &= so.bind(lib.ChannelFinished, "Mix_ChannelFinished");
        all &= so.bind(lib.HookMusicFinished, "Mix_HookMusicFinished");
        all &= so.bind(lib.LoadWAV_RW, "Mix_LoadWAV_RW");
        all &= so.bind(lib.FreeChunk, "Mix_FreeChunk");
        all &= so.bind(lib.LoadMUS, "Mix_LoadMUS");
        all &= so.bind(lib.FreeMusic, "Mix_FreeMusic");
        all &= so.bind(lib.PlayChannelTimed, "Mix_PlayChannelTimed");
        all &= so.bind(lib.PlayMusic, "Mix_PlayMusic");
        all &= so.bind(lib.HaltChannel, "Mix_HaltChannel");
        all &= so.bind(lib.HaltMusic, "Mix_HaltMusic");
        all &= so.bind(lib.Volume, "Mix_Volume");
        all &= so.bind(lib.VolumeMusic, "Mix_VolumeMusic");
        all &= so.bind(lib.MusicDuration, "Mix_MusicDuration");
        // Releases of different ages share the file name above, so a library that opens may still
        // lack a function; SdlAudio calls these pointers without testing them.
        return all ? "" : "SDL_mixer is too old: a function is missing";
      });
  return mixer.get(error);
}

}  // namespace platform
