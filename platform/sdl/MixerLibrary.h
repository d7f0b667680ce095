#pragma once
// SDL_mixer, opened by the thread that opens the sound device rather than
// linked: linked, it and the thirty libraries of its decoders load before the
// program starts, about 5 ms of every start before the window can open.

#include <SDL_mixer.h>

#include <string>

namespace platform {

struct MixerLibrary {
  int (*Init)(int);
  void (*Quit)();
  int (*OpenAudio)(int, Uint16, int, int);
  void (*CloseAudio)();
  int (*QuerySpec)(int*, Uint16*, int*);
  int (*AllocateChannels)(int);
  void (*ChannelFinished)(void (*)(int));
  void (*HookMusicFinished)(void (*)());
  Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int);
  void (*FreeChunk)(Mix_Chunk*);
  Mix_Music* (*LoadMUS)(const char*);
  void (*FreeMusic)(Mix_Music*);
  int (*PlayChannelTimed)(int, Mix_Chunk*, int, int);
  int (*PlayMusic)(Mix_Music*, int);
  int (*HaltChannel)(int);
  int (*HaltMusic)();
  int (*Volume)(int, int);
  int (*VolumeMusic)(int);
  double (*MusicDuration)(Mix_Music*);
};

/// The library, opened once; null (with the reason) when it cannot be. Thread-safe.
const MixerLibrary* mixerLibrary(std::string* error = nullptr);

}  // namespace platform
