// The least a program can do to show a window: SDL's video, one 800×600
// window as the game opens it, filled with one colour and presented once. The
// start-up benchmark compares the game's first pixels with these. It links
// SDL alone.
//
//   bare_window      (runs until it is closed or killed)

#include <SDL.h>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!w) return 1;
  SDL_Surface* s = SDL_GetWindowSurface(w);
  if (!s) return 1;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0x2A, 0x9D, 0x4B));
  SDL_UpdateWindowSurface(w);
  SDL_Event ev;
  while (SDL_WaitEvent(&ev))
    if (ev.type == SDL_QUIT) break;
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
