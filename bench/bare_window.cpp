// The least a program can do to show a window: SDL's video, one 800×600
// window as the game opens it, filled with one colour and presented once. The
// start-up benchmark compares the game's first pixels with these. It links
// SDL alone.
//
//   bare_window           (runs until it is closed or killed)
//   bare_window --frames  the same window, then 30 frames a second, each moving
//                         a small square and presenting only what changed: the
//                         least any program pays for a screen that moves
//                         (the question benchmark's floor)

#include <SDL.h>
#include <time.h>

#include <cstring>

namespace {

void frames(SDL_Window* w, SDL_Surface* s) {
  const Uint32 pitch = SDL_MapRGB(s->format, 0x2A, 0x9D, 0x4B);
  const Uint32 ball = SDL_MapRGB(s->format, 0xF5, 0xF5, 0xF5);
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (long k = 0;; ++k) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
      if (ev.type == SDL_QUIT) return;
    // A 64-pixel square sliding to and fro: the old place and the new one.
    auto at = [](long i) {
      return static_cast<int>(100 + (i % 120 < 60 ? i % 120 : 120 - i % 120) * 4);
    };
    SDL_Rect was{at(k - 1), 400, 64, 64}, now{at(k), 400, 64, 64};
    SDL_FillRect(s, &was, pitch);
    SDL_FillRect(s, &now, ball);
    SDL_Rect both[2] = {was, now};
    SDL_UpdateWindowSurfaceRects(w, both, 2);
    // Frame k + 1 at floor((k + 1)·1000/30) ms, as the game steps them.
    long ns = next.tv_nsec + ((k + 1) * 1000 / 30 - k * 1000 / 30) * 1000000L;
    next.tv_sec += ns / 1000000000L;
    next.tv_nsec = ns % 1000000000L;
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool moving = argc > 1 && std::strcmp(argv[1], "--frames") == 0;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!w) return 1;
  SDL_Surface* s = SDL_GetWindowSurface(w);
  if (!s) return 1;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0x2A, 0x9D, 0x4B));
  SDL_UpdateWindowSurface(w);
  if (moving) {
    frames(w, s);
  } else {
    SDL_Event ev;
    while (SDL_WaitEvent(&ev))
      if (ev.type == SDL_QUIT) break;
  }
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
