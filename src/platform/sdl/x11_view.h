// What SDL does not tell reliably about its window on an X11 desktop: where the pointer is (SDL's
// global mouse state is a cache that pointer moves from other programs, and from the XTEST
// extension, leave stale), and whether a window manager runs at all (without one a request for
// full screen or maximised is never carried out, while SDL reports it as done). On the
// user-interface thread only, on SDL's own X connection; the X window is looked up at every call,
// as SDL makes a new one when a renderer needs another visual. On another video driver (Wayland)
// nothing is known here and the callers keep to SDL.
#pragma once

#include <SDL.h>

#include <optional>

namespace ruvo::platform {

struct X11Pointer {
  int x = 0;  // relative to the window's client area, also outside it
  int y = 0;
  bool left = false;
  bool middle = false;
  bool right = false;
};

// Empty when `window` is no X11 window or the pointer is on another screen.
std::optional<X11Pointer> QueryX11Pointer(SDL_Window* window);

// Whether a window manager that follows the desktop conventions runs on the window's screen; true
// for a window that is no X11 window.
bool X11WindowManagerRunning(SDL_Window* window);

// Whether SDL's X connection hears of every move and press of the pointer device anywhere on the
// screen (raw XInput2 events selected on the root window, as SDL does where the server has them);
// with SDL's system events on, they then wake its event wait. The selections are read, not changed.
// Warps by other programs are no device input and still come unheard.
bool X11HearsPointerEverywhere(SDL_Window* window);

// An X error about a window or drawable that is gone (SDL wakes its event wait by sending an event
// to a window from a connection of its own, and the window may just have been destroyed) is
// reported on stderr and ignored, instead of Xlib's default handler ending the process; other
// errors keep the default handling. Called before SDL's video starts, so that SDL keeps this
// handler as the one it puts back when it ends (and reads the errors of its other connection), and
// again after, in place of SDL's own, which would reset the display modes for such an error.
void TolerateX11ErrorsOnGoneWindows();

}  // namespace ruvo::platform
