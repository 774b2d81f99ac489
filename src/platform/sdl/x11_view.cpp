#include "platform/sdl/x11_view.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cstdio>

namespace ruvo::platform {
namespace {

struct X11Window {
  Display* display = nullptr;
  Window window = 0;
};

std::optional<X11Window> X11WindowOf(SDL_Window* window) {
  if (window == nullptr) return std::nullopt;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  return X11Window{info.info.x11.display, info.info.x11.window};
}

// The window named by `property` of `window` (a WINDOW property of one item), or 0.
Window WindowProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &remaining, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    found = *reinterpret_cast<Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return found;
}

// Whether `window` is one of the root's children now: asked of the tree, as a request about a
// window that is gone would be an X error (and Xlib's handler ends the process).
bool IsTopLevelWindow(Display* display, Window root, Window window) {
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) found = children[i] == window;
  if (children != nullptr) XFree(children);
  return found;
}

// Xlib's handler, called for the errors this program does not expect.
XErrorHandler defaultErrorHandler = nullptr;

int OnX11Error(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    std::fprintf(stderr,
                 "ruvo: X error %d on request %d about window 0x%lx that is gone; ignored\n",
                 error->error_code, error->request_code, error->resourceid);
    return 0;
  }
  return defaultErrorHandler != nullptr ? defaultErrorHandler(display, error) : 0;
}

}  // namespace

void TolerateX11ErrorsOnGoneWindows() {
  const XErrorHandler previous = XSetErrorHandler(OnX11Error);
  if (defaultErrorHandler == nullptr && previous != OnX11Error) defaultErrorHandler = previous;
}

std::optional<X11Pointer> QueryX11Pointer(SDL_Window* window) {
  const std::optional<X11Window> x11 = X11WindowOf(window);
  if (!x11) return std::nullopt;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(x11->display, x11->window, &root, &child, &rootX, &rootY, &x, &y, &mask))
    return std::nullopt;
  return X11Pointer{x, y, (mask & Button1Mask) != 0, (mask & Button2Mask) != 0,
                    (mask & Button3Mask) != 0};
}

bool X11HearsPointerEverywhere(SDL_Window* window) {
  const std::optional<X11Window> x11 = X11WindowOf(window);
  if (!x11) return false;
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(x11->display, "XInputExtension", &opcode, &event, &error)) return false;
  int count = 0;
  XIEventMask* masks = XIGetSelectedEvents(x11->display, DefaultRootWindow(x11->display), &count);
  if (masks == nullptr) return false;
  bool motion = false, press = false;
  for (int i = 0; i < count; ++i) {
    const XIEventMask& m = masks[i];
    if (m.deviceid != XIAllMasterDevices && m.deviceid != XIAllDevices) continue;
    const auto has = [&m](int type) { return m.mask_len * 8 > type && XIMaskIsSet(m.mask, type); };
    motion = motion || has(XI_RawMotion);
    press = press || (has(XI_RawButtonPress) && has(XI_RawButtonRelease));
  }
  XFree(masks);
  return motion && press;
}

// The convention: the root names a window whose own property names itself.
bool X11WindowManagerRunning(SDL_Window* window) {
  const std::optional<X11Window> x11 = X11WindowOf(window);
  if (!x11) return true;
  const Window root = DefaultRootWindow(x11->display);
  const Atom check = XInternAtom(x11->display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window named = WindowProperty(x11->display, root, check);
  // A window manager that has gone may leave its window's name behind.
  return named != 0 && IsTopLevelWindow(x11->display, root, named) &&
         WindowProperty(x11->display, named, check) == named;
}

}  // namespace ruvo::platform
