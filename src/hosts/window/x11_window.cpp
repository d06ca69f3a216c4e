#include "hosts/window/x11_window.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/window/x11_desktop.h"

namespace glw::hosts::window {
namespace {

constexpr const char* kTitle = "GLIMWEFT(tm)";
constexpr const char* kClass = "glimweft";

// The connection the display probe made, for the window to adopt.
Display* g_probed = nullptr;

Display* Dpy(void* display) {
  return static_cast<Display*>(display);
}

// A 32-bit property of the root window of the given type, as Xlib hands
// such values over (as longs); empty when it is missing or of another type.
std::vector<long> RootProperty(Display* display, Atom property, Atom type, long most) {
  Atom got_type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, most, False, type,
                         &got_type, &format, &count, &left, &data) == Success &&
      got_type == type && format == 32) {
    const auto* items = reinterpret_cast<const long*>(data);
    values.assign(items, items + count);
  }
  if (data != nullptr) XFree(data);
  return values;
}

// The atoms the window uses, asked for in one round trip at connection.
enum AtomName {
  kWorkArea,
  kSupportingWmCheck,
  kSupported,
  kUtf8String,
  kWmName,
  kWmPid,
  kDeleteWindow,
  kWindowType,
  kWindowTypeNormal,
  kWmState,
  kWmStateFullScreen,
  kFullScreenMonitors,
  kWmProtocols,
  kAtomCount
};
constexpr const char* kAtomNames[kAtomCount] = {"_NET_WORKAREA",
                                                "_NET_SUPPORTING_WM_CHECK",
                                                "_NET_SUPPORTED",
                                                "UTF8_STRING",
                                                "_NET_WM_NAME",
                                                "_NET_WM_PID",
                                                "WM_DELETE_WINDOW",
                                                "_NET_WM_WINDOW_TYPE",
                                                "_NET_WM_WINDOW_TYPE_NORMAL",
                                                "_NET_WM_STATE",
                                                "_NET_WM_STATE_FULLSCREEN",
                                                "_NET_WM_FULLSCREEN_MONITORS",
                                                "WM_PROTOCOLS"};

// The window's own events: keys, exposures, its place, the focus, and the
// pointer (one motion event until the pointer is asked for again: the host
// asks only while a pattern draws).
constexpr long kWindowEvents = KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask |
                               FocusChangeMask | PointerMotionMask | PointerMotionHintMask |
                               ButtonPressMask;

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// A Latin-1 text (what XLookupString gives without an input method) as UTF-8.
int Latin1ToUtf8(const char* in, int length, char* out, int room) {
  int n = 0;
  for (int i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    const int need = c < 0x80 ? 1 : 2;
    if (n + need > room) break;
    if (c < 0x80) {
      out[n++] = static_cast<char>(c);
    } else {
      out[n++] = static_cast<char>(0xC0 | (c >> 6));
      out[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return n;
}

// The display DISPLAY names, when it answers and has a monitor switched
// on; else null with a one-line reason.
Display* OpenDisplay(std::string& error) {
  if (!EnvironmentSet("DISPLAY")) {
    error = EnvironmentSet("WAYLAND_DISPLAY")
                ? "cannot open a window: no X display (DISPLAY is not set; on Wayland the window "
                  "needs Xwayland)"
                : "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = std::string("cannot open a window: no display answers at DISPLAY=") +
            std::getenv("DISPLAY");
    return nullptr;
  }
  const std::string why = DisplayWithoutMonitors(display);
  if (!why.empty()) {
    XCloseDisplay(display);
    error = std::string("cannot open a window on the display DISPLAY=") + std::getenv("DISPLAY") +
            ": " + why;
    return nullptr;
  }
  return display;
}

}  // namespace

bool ProbeDisplay() {
  if (g_probed != nullptr) return true;
  std::string error;
  g_probed = OpenDisplay(error);
  return g_probed != nullptr;
}

bool X11Window::Connect(std::string& error) {
  if (display_ != nullptr) return true;
  if (g_probed != nullptr) {
    display_ = g_probed;
    g_probed = nullptr;
  } else if ((display_ = OpenDisplay(error)) == nullptr) {
    return false;
  }
  atoms_.resize(kAtomCount);
  XInternAtoms(Dpy(display_), const_cast<char**>(kAtomNames), kAtomCount, False,
               reinterpret_cast<Atom*>(atoms_.data()));
  root_events_ = 0;
  return true;
}

// What the keys need of the server (round trips, and its keyboard's map)
// is asked for at the input method's opening or the first key, whichever
// comes first: nothing of it is needed for the first picture.
void X11Window::PrepareKeyboard() {
  if (keyboard_prepared_) return;
  keyboard_prepared_ = true;
  // A key held down repeats as presses without releases between them.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(Dpy(display_), True, &detectable);
  ReadModifiers();
}

void X11Window::Disconnect() {
  if (display_ == nullptr) return;
  Destroy();
  CloseInputMethod();
  XCloseDisplay(Dpy(display_));
  display_ = nullptr;
  input_method_tried_ = false;
  keyboard_prepared_ = false;
}

int X11Window::ConnectionFd() const {
  return display_ != nullptr ? ConnectionNumber(Dpy(display_)) : -1;
}

// Which modifier bits the Alt keys, the third-level keys (AltGr) and Num
// Lock are on this server.
void X11Window::ReadModifiers() {
  Display* display = Dpy(display_);
  alt_mask_ = level3_mask_ = num_lock_mask_ = 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) {
    alt_mask_ = Mod1Mask;
    num_lock_mask_ = Mod2Mask;
    return;
  }
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int k = 0; k < map->max_keypermod; ++k) {
      const KeyCode code = map->modifiermap[modifier * map->max_keypermod + k];
      if (code == 0) continue;
      const KeySym sym = XkbKeycodeToKeysym(display, code, 0, 0);
      if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R) {
        alt_mask_ |= 1u << modifier;
      } else if (sym == XK_Mode_switch || sym == XK_ISO_Level3_Shift) {
        level3_mask_ |= 1u << modifier;
      } else if (sym == XK_Num_Lock) {
        num_lock_mask_ |= 1u << modifier;
      }
    }
  }
  XFreeModifiermap(map);
  if (alt_mask_ == 0) alt_mask_ = Mod1Mask;
  alt_mask_ &= ~level3_mask_;
}

MonitorLayout X11Window::Monitors() const {
  return ReadMonitors(display_);
}

PixelRect X11Window::UsableArea(const PixelRect& monitor) const {
  const std::vector<long> area = RootProperty(Dpy(display_), atoms_[kWorkArea], XA_CARDINAL, 4);
  if (area.size() < 4) return monitor;
  const int x0 = std::max(monitor.x, static_cast<int>(area[0]));
  const int y0 = std::max(monitor.y, static_cast<int>(area[1]));
  const int x1 = std::min(monitor.x + monitor.w, static_cast<int>(area[0] + area[2]));
  const int y1 = std::min(monitor.y + monitor.h, static_cast<int>(area[1] + area[3]));
  if (x1 > x0 && y1 > y0) return {x0, y0, x1 - x0, y1 - y0};
  return monitor;
}

// Asked of the server itself, so a tablet's, a remote desktop's or XTEST's
// pointer counts as a mouse's does.
void X11Window::Pointer(int& x, int& y) const {
  Display* display = Dpy(display_);
  Window root = 0, child = 0;
  int wx = 0, wy = 0;
  unsigned mask = 0;
  x = y = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
}

bool X11Window::WindowManagerRunning() const {
  // A manager that follows the desktop conventions names its own window on
  // the root window.
  return RootProperty(Dpy(display_), atoms_[kSupportingWmCheck], XA_WINDOW, 1).size() == 1;
}

bool X11Window::WindowManagerSpansMonitors() const {
  const std::vector<long> supported =
      RootProperty(Dpy(display_), atoms_[kSupported], XA_ATOM, 4096);
  return std::find(supported.begin(), supported.end(),
                   static_cast<long>(atoms_[kFullScreenMonitors])) != supported.end();
}

bool X11Window::Create(const PixelRect& place, bool pop_up, bool full_screen) {
  Destroy();
  Display* display = Dpy(display_);
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  // Black from the moment it maps: nothing of what was below shows through
  // until the first picture.
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.border_pixel = BlackPixel(display, screen);
  attributes.event_mask = kWindowEvents;
  attributes.override_redirect = pop_up ? True : False;
  const Window window = XCreateWindow(
      display, RootWindow(display, screen), place.x, place.y, static_cast<unsigned>(place.w),
      static_cast<unsigned>(place.h), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWBackPixel | CWBorderPixel | CWEventMask | CWOverrideRedirect, &attributes);
  if (window == 0) return false;
  window_ = window;
  pop_up_ = pop_up;
  mapped_ = false;
  reparented_ = false;
  place_ = place;
  keys_down_.reset();

  // What the desktop shows and asks about it.
  XTextProperty title{};
  char* title_text = const_cast<char*>(kTitle);
  XStringListToTextProperty(&title_text, 1, &title);
  XSizeHints* size = XAllocSizeHints();
  size->flags = USPosition | USSize;
  size->x = place.x;
  size->y = place.y;
  size->width = place.w;
  size->height = place.h;
  XWMHints* hints = XAllocWMHints();
  hints->flags = InputHint | StateHint;
  hints->input = True;
  hints->initial_state = NormalState;
  XClassHint* class_hint = XAllocClassHint();
  class_hint->res_name = const_cast<char*>(kClass);
  class_hint->res_class = const_cast<char*>(kClass);
  // One by one: XSetWMProperties would ask the server for an atom.
  XSetWMName(display, window, &title);
  XSetWMIconName(display, window, &title);
  XSetWMNormalHints(display, window, size);
  XSetWMHints(display, window, hints);
  XSetClassHint(display, window, class_hint);
  XFree(size);
  XFree(hints);
  XFree(class_hint);
  if (title.value != nullptr) XFree(title.value);
  XChangeProperty(display, window, atoms_[kWmName], atoms_[kUtf8String], 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(kTitle),
                  static_cast<int>(std::strlen(kTitle)));
  const long pid = ::getpid();
  XChangeProperty(display, window, atoms_[kWmPid], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  const Atom close = atoms_[kDeleteWindow];
  XChangeProperty(display, window, atoms_[kWmProtocols], XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&close), 1);
  const Atom normal = atoms_[kWindowTypeNormal];
  XChangeProperty(display, window, atoms_[kWindowType], XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&normal), 1);
  if (full_screen && !pop_up) SetFullScreen(true);

  XFlush(display);

  if (input_method_ != nullptr) {
    input_context_ = XCreateIC(static_cast<XIM>(input_method_), XNInputStyle,
                               XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                               XNFocusWindow, window, nullptr);
  }
  return true;
}

void X11Window::Destroy() {
  if (window_ == 0) return;
  Display* display = Dpy(display_);
  if (input_context_ != nullptr) XDestroyIC(static_cast<XIC>(input_context_));
  input_context_ = nullptr;
  if (keyboard_grabbed_) XUngrabKeyboard(display, CurrentTime);
  if (pointer_grabbed_) XUngrabPointer(display, CurrentTime);
  keyboard_wanted_ = keyboard_grabbed_ = pointer_grabbed_ = false;
  // A window another client destroyed already makes this fail: the error
  // handler lets it pass.
  XDestroyWindow(display, window_);
  XFlush(display);
  window_ = 0;
  mapped_ = false;
}

void X11Window::Show() {
  if (window_ == 0) return;
  Display* display = Dpy(display_);
  mapped_ = true;
  if (!pop_up_) {
    XMapWindow(display, window_);
    XFlush(display);
    return;
  }
  // An override-redirect window is mapped as soon as the server reads the
  // request: once it has, it can take the focus.
  XMapRaised(display, window_);
  XSync(display, False);
  keyboard_wanted_ = true;
  TakeKeyboard();
}

void X11Window::TakeKeyboard() {
  Display* display = Dpy(display_);
  // Reverting to nothing when the pop-up goes: the resident layer then
  // gives the focus back to the window that had it.
  XSetInputFocus(display, window_, RevertToNone, CurrentTime);
  // The hot key's passive grab holds the keyboard while Alt-T is down: the
  // grab is tried again at each look until it is ours.
  keyboard_grabbed_ = XGrabKeyboard(display, window_, True, GrabModeAsync, GrabModeAsync,
                                    CurrentTime) == GrabSuccess;
  if (!pointer_grabbed_) {
    pointer_grabbed_ =
        XGrabPointer(display, window_, True,
                     PointerMotionMask | PointerMotionHintMask | ButtonPressMask, GrabModeAsync,
                     GrabModeAsync, window_, None, CurrentTime) == GrabSuccess;
  }
  XFlush(display);
}

void X11Window::Hide() {
  if (window_ == 0 || !mapped_) return;
  Display* display = Dpy(display_);
  // The unmap goes first: what was below shows again as soon as the server
  // reads it. The grabs end with it.
  if (pop_up_) {
    XUnmapWindow(display, window_);
  } else {
    XWithdrawWindow(display, window_, DefaultScreen(display));
  }
  XFlush(display);
  if (keyboard_grabbed_) XUngrabKeyboard(display, CurrentTime);
  if (pointer_grabbed_) XUngrabPointer(display, CurrentTime);
  keyboard_wanted_ = keyboard_grabbed_ = pointer_grabbed_ = false;
  XSync(display, False);
  mapped_ = false;
}

void X11Window::Raise() {
  if (window_ == 0) return;
  XRaiseWindow(Dpy(display_), window_);
  XFlush(Dpy(display_));
}

void X11Window::MoveResize(const PixelRect& place) {
  if (window_ == 0 || place.w <= 0 || place.h <= 0) return;
  XMoveResizeWindow(Dpy(display_), window_, place.x, place.y, static_cast<unsigned>(place.w),
                    static_cast<unsigned>(place.h));
  XFlush(Dpy(display_));
}

void X11Window::SetFullScreen(bool on) {
  if (window_ == 0) return;
  Display* display = Dpy(display_);
  const Atom state = atoms_[kWmState];
  const Atom full = atoms_[kWmStateFullScreen];
  if (!mapped_) {
    // Before it maps, the window manager reads the state from the window.
    if (on) {
      XChangeProperty(display, window_, state, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&full), 1);
    } else {
      XDeleteProperty(display, window_, state);
    }
    return;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = state;
  event.xclient.format = 32;
  event.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD, _REMOVE
  event.xclient.data.l[1] = static_cast<long>(full);
  event.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

void X11Window::SpanFullScreenOver(const long (&top_bottom_left_right)[4]) {
  if (window_ == 0) return;
  Display* display = Dpy(display_);
  const Atom spans = atoms_[kFullScreenMonitors];
  XChangeProperty(display, window_, spans, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(top_bottom_left_right), 4);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = spans;
  event.xclient.format = 32;
  for (int i = 0; i < 4; ++i) event.xclient.data.l[i] = top_bottom_left_right[i];
  event.xclient.data.l[4] = 1;  // from an application
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

void X11Window::WatchScreen() {
  Display* display = Dpy(display_);
  root_events_ |= SubstructureNotifyMask | StructureNotifyMask;
  XSelectInput(display, DefaultRootWindow(display), root_events_);
  WatchMonitorChanges(display);
  XFlush(display);
}

// The window's new place and size; true when either changed. Its place on
// the screen is in the event where no manager framed it, and in the
// manager's own (synthetic) event where one did; else it is asked for.
bool X11Window::Configured(const void* configure_event) {
  const auto& event = *static_cast<const XConfigureEvent*>(configure_event);
  PixelRect now{place_.x, place_.y, event.width, event.height};
  if (event.send_event || !reparented_) {
    now.x = event.x;
    now.y = event.y;
  } else {
    Display* display = Dpy(display_);
    Window child = 0;
    XTranslateCoordinates(display, window_, DefaultRootWindow(display), 0, 0, &now.x, &now.y,
                          &child);
  }
  if (now == place_) return false;
  place_ = now;
  return true;
}

bool X11Window::NextEvent(WindowEvent& out) {
  if (display_ == nullptr) return false;
  Display* display = Dpy(display_);
  const Window root = DefaultRootWindow(display);
  if (keyboard_wanted_ && !keyboard_grabbed_ && mapped_) TakeKeyboard();
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    // The input method takes the keys of a sequence (a dead key, Compose)
    // and hands the character on with the key that ends it.
    if (input_method_ != nullptr && XFilterEvent(&event, None) == True) continue;
    out = WindowEvent{};
    if (IsMonitorChange(display, &event)) {
      out.kind = WindowEvent::Kind::kScreenChanged;
      return true;
    }
    switch (event.type) {
      case KeyPress:
        if (KeyEvent(&event.xkey, out)) return true;
        break;
      case KeyRelease:
        keys_down_.reset(event.xkey.keycode & 0xFF);
        break;
      case FocusIn:
      case FocusOut:
        keys_down_.reset();  // the releases went elsewhere
        if (input_context_ != nullptr) {
          if (event.type == FocusIn) {
            XSetICFocus(static_cast<XIC>(input_context_));
          } else {
            XUnsetICFocus(static_cast<XIC>(input_context_));
          }
        }
        break;
      case MotionNotify:
        out.kind = WindowEvent::Kind::kPointerMoved;
        return true;
      case ButtonPress:
        out.kind = WindowEvent::Kind::kPointerPressed;
        return true;
      case Expose:
        if (event.xexpose.window == window_ && event.xexpose.count == 0) {
          out.kind = WindowEvent::Kind::kExposed;
          return true;
        }
        break;
      case ReparentNotify:
        if (event.xreparent.window == window_) reparented_ = event.xreparent.parent != root;
        break;
      case ConfigureNotify:
        if (event.xconfigure.window == root) {
          out.kind = WindowEvent::Kind::kScreenChanged;
          return true;
        }
        if (event.xconfigure.window == window_ && Configured(&event.xconfigure)) {
          out.kind = WindowEvent::Kind::kPlaced;
          return true;
        }
        break;
      case MapNotify:
        if (event.xmap.event == root && event.xmap.window != window_ && window_ != 0) {
          out.kind = WindowEvent::Kind::kWindowMapped;
          return true;
        }
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window == window_) {
          window_ = 0;
          mapped_ = false;
          if (input_context_ != nullptr) XDestroyIC(static_cast<XIC>(input_context_));
          input_context_ = nullptr;
          out.kind = WindowEvent::Kind::kGone;
          return true;
        }
        break;
      case ClientMessage:
        if (event.xclient.window == window_ &&
            static_cast<unsigned long>(event.xclient.data.l[0]) == atoms_[kDeleteWindow]) {
          out.kind = WindowEvent::Kind::kClose;
          return true;
        }
        break;
      default:
        break;
    }
  }
  return false;
}

bool X11Window::KeyEvent(void* key_event, WindowEvent& out) {
  PrepareKeyboard();
  auto* key = static_cast<XKeyEvent*>(key_event);
  const unsigned code = key->keycode & 0xFF;
  out.repeat = keys_down_.test(code);
  keys_down_.set(code);
  KeySym keysym = NoSymbol;
  char text[sizeof out.text];
  int length = 0;
  if (input_context_ != nullptr) {
    Status status = 0;
    length = Xutf8LookupString(static_cast<XIC>(input_context_), key, text, sizeof text, &keysym,
                               &status);
    if (status == XBufferOverflow || status == XLookupNone) length = 0;
    length = std::max(length, 0);
    std::memcpy(out.text, text, static_cast<size_t>(length));
    out.text_length = length;
  } else {
    length = XLookupString(key, text, sizeof text, &keysym, nullptr);
    out.text_length = Latin1ToUtf8(text, std::max(length, 0), out.text, sizeof out.text);
  }
  out.kind = WindowEvent::Kind::kKey;
  out.base_keysym = static_cast<uint32_t>(XLookupKeysym(key, 0));
  out.modifiers.shift = (key->state & ShiftMask) != 0;
  out.modifiers.ctrl = (key->state & ControlMask) != 0;
  out.modifiers.alt = (key->state & alt_mask_) != 0;
  out.modifiers.alt_gr = (key->state & level3_mask_) != 0;
  out.modifiers.num_lock = (key->state & num_lock_mask_) != 0;
  return true;
}

void X11Window::OpenInputMethod() {
  if (input_method_tried_ || display_ == nullptr) return;
  input_method_tried_ = true;
  PrepareKeyboard();
  KeepComposeTableCached();
  // The locale's input method, with no input method server (as the
  // program types code page 437 only): dead keys and the Compose key. The
  // method keeps the locale it was opened in.
  const char* found = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = found != nullptr ? found : "C";
  std::setlocale(LC_CTYPE, "");
  if (XSupportsLocale()) {
    XSetLocaleModifiers("@im=none");
    input_method_ = XOpenIM(Dpy(display_), nullptr, nullptr, nullptr);
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  if (input_method_ == nullptr || window_ == 0) return;
  input_context_ =
      XCreateIC(static_cast<XIM>(input_method_), XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                XNClientWindow, window_, XNFocusWindow, window_, nullptr);
  if (input_context_ != nullptr) XSetICFocus(static_cast<XIC>(input_context_));
}

void X11Window::CloseInputMethod() {
  if (input_context_ != nullptr) XDestroyIC(static_cast<XIC>(input_context_));
  input_context_ = nullptr;
  if (input_method_ != nullptr) XCloseIM(static_cast<XIM>(input_method_));
  input_method_ = nullptr;
}

void X11Window::Flush() {
  if (display_ != nullptr) XFlush(Dpy(display_));
}

}  // namespace glw::hosts::window
