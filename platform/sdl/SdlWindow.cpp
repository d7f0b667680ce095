#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/render/TextDrawer.h"

namespace platform {

std::unique_ptr<SdlWindow> SdlWindow::open(TextDrawer& fonts, const Clock& clock,
                                           bool allowNoDisplay, std::string* error) {
  // Without this the software path still goes through a GL texture: slower to
  // start and far heavier in memory.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  bool noDisplay =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (noDisplay && !allowNoDisplay) {
    if (error) *error = std::string("no display (SDL picked the '") + driver + "' video driver)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_Window* w = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!w) {
    if (error) *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w, 320, 240);
  Uint32 wake = SDL_RegisterEvents(1);
  // Timers are meant to land within a tenth of a millisecond.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  return std::unique_ptr<SdlWindow>(new SdlWindow(w, fonts, clock, wake));
}

SdlWindow::SdlWindow(SDL_Window* window, TextDrawer& fonts, const Clock& clock, unsigned wakeEvent)
    : window_(window), compositor_(fonts), clock_(clock), wakeEvent_(wakeEvent) {
  SDL_StopTextInput();
  // On X the loop sleeps in one call on the server's connection and on a wake
  // counter of its own, to the microsecond: SDL's own wait rounds up to whole
  // milliseconds and takes a second sleep to make up for it.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display) {
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ >= 0) displayFd_ = ConnectionNumber(info.info.x11.display);
    // poll's own timeout may come late by a thousandth of the wait (83 µs on
    // a phase clock's tick, every tick); a timer keeps the thread's slack.
    timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  }
}

SdlWindow::~SdlWindow() {
  // What the pictures took, for --verbose and the benchmarks.
  for (auto [name, use] :
       {std::pair{"at rest", compositor_.stillUse()}, std::pair{"of text", compositor_.textUse()},
        std::pair{"in motion", compositor_.movingUse()}}) {
    char line[160];
    std::snprintf(line, sizeof line, "pictures %s: peak %.1f MB kept, budget %.1f MB", name,
                  use.peak / 1048576.0, use.budget / 1048576.0);
    logDebug(line);
  }
  if (wakeFd_ >= 0) close(wakeFd_);
  if (timerFd_ >= 0) close(timerFd_);
  for (SDL_Cursor* c : {arrow_, hand_, ibeam_})
    if (c) SDL_FreeCursor(c);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Point SdlWindow::toStage(const Stage& stage, int x, int y) const {
  // Events come in window points, which may differ from the surface's pixels.
  int w = 1, h = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &w, &h);
  pixelSize(&pw, &ph);
  Point px{x * static_cast<double>(pw) / std::max(1, w),
           y * static_cast<double>(ph) / std::max(1, h)};
  return compositor_.stageToPixels(stage, pw, ph).inverse().apply(px);
}

void SdlWindow::setKeepAspect(bool keep, std::uint32_t bandRgb) {
  compositor_.setKeepAspect(keep, bandRgb);
  needFull_ = true;
}

void SdlWindow::pixelSize(int* w, int* h) const {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  *w = s ? s->w : 800;
  *h = s ? s->h : 600;
}

void SdlWindow::setSize(int w, int h) {
  if (fullscreen_) toggleFullscreen();
  SDL_SetWindowSize(window_, w, h);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  needFull_ = true;
}

void SdlWindow::setTitle(const std::string& title) {
  SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindow::toggleFullscreen() {
  if (!fullscreen_) {
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    // Full screen is the window manager's to grant, and with none (a bare X
    // server, a kiosk) nobody does: SDL would draw a screen's worth into the
    // same small window. Covering the screen first works either way.
    SDL_Rect screen;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayBounds(display, &screen) == 0) {
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, screen.x, screen.y);
      SDL_SetWindowSize(window_, screen.w, screen.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    fullscreen_ = true;
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    // Centred again: a window manager's frame would shift a position put back
    // as it was read, a little further at every switch.
    int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    fullscreen_ = false;
  }
  needFull_ = true;
}

bool SdlWindow::pumpInput(InputRouter& in) {
  bool quit = false;
  SDL_Event ev;
  // Asked of the window system once; each further ask is a round of calls.
  SDL_PumpEvents();
  while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    switch (ev.type) {
      case SDL_QUIT:
        quit = true;
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
            ev.window.event == SDL_WINDOWEVENT_RESTORED)
          needFull_ = true;
        break;
      case SDL_MOUSEMOTION:
        in.pointerMove(toStage(in.stage(), ev.motion.x, ev.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == SDL_BUTTON_LEFT) {
          // A mouse event carries no modifiers: the keyboard's state is the nearest.
          SDL_Keymod mod = SDL_GetModState();
          in.pointerDown(toStage(in.stage(), ev.button.x, ev.button.y),
                         {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0});
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT)
          in.pointerUp(toStage(in.stage(), ev.button.x, ev.button.y));
        break;
      case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        double lines = ev.wheel.preciseY != 0 ? ev.wheel.preciseY : ev.wheel.y;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) lines = -lines;
        in.wheel(toStage(in.stage(), mx, my), lines);
        break;
      }
      case SDL_KEYDOWN: {
        SDL_Keycode sym = ev.key.keysym.sym;
        Uint16 mod = ev.key.keysym.mod;
        if (sym == SDLK_F11) {
          toggleFullscreen();
          break;
        }
        KeyEvent k;
        k.key = SDL_GetKeyName(sym);
        k.ctrl = mod & KMOD_CTRL;
        k.shift = mod & KMOD_SHIFT;
        k.alt = mod & KMOD_ALT;
        k.repeat = ev.key.repeat != 0;
        // Escape is the game's first (it goes home); full screen ends with it
        // only where the game has no use for it.
        if (!in.key(k) && sym == SDLK_ESCAPE && fullscreen_ && !k.repeat) toggleFullscreen();
        break;
      }
      case SDL_TEXTINPUT:
        in.textInput(ev.text.text);
        break;
      default:
        break;
    }
    in.stage().collectRemoved();
  }
  // Text input (and its on-screen keyboard, where there is one) only while a field has focus.
  bool want = in.stage().focus() != nullptr;
  if (want != textInput_) {
    textInput_ = want;
    want ? SDL_StartTextInput() : SDL_StopTextInput();
  }
  return quit;
}

void SdlWindow::waitUntil(std::optional<Micros> deadline) {
  if (displayFd_ >= 0) {
    // Events read in with the last frame's round trip wait in a queue, not on
    // the connection.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    timespec ts{};
    bool timed = false;  // by the timer, not by poll's timeout
    if (deadline) {
      Micros remaining = *deadline - clock_.now();
      if (remaining <= 0) return;
      ts.tv_sec = static_cast<time_t>(remaining / 1000000);
      ts.tv_nsec = static_cast<long>(remaining % 1000000) * 1000;
      if (timerFd_ >= 0) {
        itimerspec at{};
        clock_gettime(CLOCK_MONOTONIC, &at.it_value);
        long long ns = at.it_value.tv_nsec + remaining * 1000;
        at.it_value.tv_sec += static_cast<time_t>(ns / 1000000000);
        at.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
        timed = timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &at, nullptr) == 0;
      }
    }
    pollfd fds[3] = {{displayFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {timerFd_, POLLIN, 0}};
    ppoll(fds, timed ? 3 : 2, deadline && !timed ? &ts : nullptr, nullptr);
    std::uint64_t count = 0;
    if ((fds[1].revents & POLLIN) && read(wakeFd_, &count, sizeof count) < 0) count = 0;
    // The timer is left as it is: arming it for the next wait clears what it
    // counted, and an untimed wait does not listen to it.
    return;
  }
  if (!deadline) {
    SDL_WaitEvent(nullptr);
    return;
  }
  Micros remaining = *deadline - clock_.now();
  // SDL waits in whole milliseconds and rounds up: wait to within a millisecond
  // of the deadline there, then sleep the rest precisely.
  if (remaining > 1500) {
    if (SDL_WaitEventTimeout(nullptr, static_cast<int>((remaining - 1000) / 1000))) return;
  }
  if (SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
  remaining = *deadline - clock_.now();
  if (remaining <= 0) return;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  long long ns = ts.tv_nsec + remaining * 1000;
  ts.tv_sec += static_cast<time_t>(ns / 1000000000);
  ts.tv_nsec = static_cast<long>(ns % 1000000000);
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}

void SdlWindow::wake() {
  if (wakeFd_ >= 0) {
    std::uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) one = 0;  // already pending: as good
    return;
  }
  SDL_Event ev{};
  ev.type = wakeEvent_;
  SDL_PushEvent(&ev);
}

PixelView SdlWindow::canvas(SDL_Surface* surface) {
  const SDL_PixelFormat* fmt = surface->format;
  if (fmt->BytesPerPixel == 4 && fmt->Rmask == 0xFF0000 && fmt->Gmask == 0xFF00 &&
      fmt->Bmask == 0xFF) {
    shadow_ = PixelImage();
    return {static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch};
  }
  if (shadow_.width() != surface->w || shadow_.height() != surface->h) {
    shadow_ = PixelImage(surface->w, surface->h, false);
    needFull_ = true;
  }
  return shadow_.view();
}

bool SdlWindow::copyShadow(SDL_Surface* surface, const std::vector<SDL_Rect>& rects) {
  PixelView v = shadow_.view();
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(v.pixels, v.width, v.height, 32, v.stride,
                                                         SDL_PIXELFORMAT_RGB888);
  if (!from) return false;
  if (rects.empty()) SDL_BlitSurface(from, nullptr, surface, nullptr);
  for (SDL_Rect r : rects) SDL_BlitSurface(from, &r, surface, &r);
  SDL_FreeSurface(from);
  return true;
}

void SdlWindow::present(Stage& stage) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  drawn_ = canvas(surface);
  last_ = compositor_.draw(stage, drawn_, needFull_);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  needFull_ = false;
  if (last_.rects.empty()) return;
  std::vector<SDL_Rect> rects;
  rects.reserve(last_.rects.size());
  for (const PixelRect& r : last_.rects) rects.push_back({r.x, r.y, r.w, r.h});
  if (shadow_ && !copyShadow(surface, rects)) return;
  if (last_.full)
    SDL_UpdateWindowSurface(window_);
  else
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

bool SdlWindow::showFrame(const PixelImage& frame) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface || surface->w != frame.width() || surface->h != frame.height()) return false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  PixelView to = canvas(surface);
  copyPixels(frame.view(), to);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (shadow_ && !copyShadow(surface, {})) return false;
  SDL_UpdateWindowSurface(window_);
  needFull_ = true;
  return true;
}

bool SdlWindow::screenshot(Stage& stage, const std::filesystem::path& file) {
  present(stage);
  return savePng(drawn_, file);
}

std::string SdlWindow::clipboardText() {
  char* t = SDL_GetClipboardText();
  std::string s = t ? t : "";
  SDL_free(t);
  return s;
}

void SdlWindow::setCursor(Cursor cursor) {
  // Made when first wanted, not while the window opens: each is a trip to
  // the X server and a look through the cursor theme's files.
  auto [c, kind] = cursor == Cursor::Hand   ? std::pair{&hand_, SDL_SYSTEM_CURSOR_HAND}
                   : cursor == Cursor::Text ? std::pair{&ibeam_, SDL_SYSTEM_CURSOR_IBEAM}
                                            : std::pair{&arrow_, SDL_SYSTEM_CURSOR_ARROW};
  if (!*c) *c = SDL_CreateSystemCursor(kind);
  if (*c) SDL_SetCursor(*c);
}

}  // namespace platform
