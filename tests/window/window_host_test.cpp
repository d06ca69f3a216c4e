// The window host on a private Xvfb server (no window manager): keys from
// key events, the pointer, the quit request, what a presentation converts
// and what the window then shows, the window's own first frame, full
// screen, and the resident hooks. Needs Xvfb; without it the tests are
// skipped.
#include "hosts/window/window_host.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "hosts/services/key_queue.h"
#include "hosts/window/window_entry.h"
#include "machine/font.h"
#include "machine/screen.h"

// Last: its macros (None, Bool) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace glw::hosts::window {
namespace {

using namespace picture;

// One private X server for the whole suite, 1600 x 1200 like the shell
// tests' (room for the window at twice the picture).
class XServer {
 public:
  static bool Start() {
    if (display_ != nullptr) return true;
    if (!test::OnPath("Xvfb")) return false;
    server_ = test::StartXvfb("1600x1200x24", name_).release();
    if (server_ == nullptr) return false;
    ::setenv("DISPLAY", name_.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    display_ = XOpenDisplay(name_.c_str());
    return display_ != nullptr;
  }
  static void Stop() {
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = nullptr;
    delete server_;  // stops the server
    server_ = nullptr;
  }
  // The test's own connection, for reading what the server shows.
  static Display* View() { return display_; }

 private:
  static inline test::ChildProcess* server_ = nullptr;
  static inline Display* display_ = nullptr;
  static inline std::string name_;
};

class WindowHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { XServer::Start(); }
  static void TearDownTestSuite() { XServer::Stop(); }

  void SetUp() override {
    if (XServer::View() == nullptr) GTEST_SKIP() << "Xvfb is needed for these tests";
    PlatformOptions options;
    options.pace = 0;
    Make(options);
  }
  void TearDown() override {
    if (host_) host_->Shutdown();
    host_.reset();
  }
  void Make(const PlatformOptions& options) {
    std::string error;
    std::unique_ptr<machine::Host> made = MakeWindowHost(options, error);
    ASSERT_NE(made, nullptr) << error;
    host_.reset(static_cast<WindowHost*>(made.release()));
  }

  // The window mapped and its first frame out (it waits for its exposure).
  void Show() {
    host_->PresentNow();
    for (int i = 0; i < 200 && !Mapped(); ++i) host_->Wait(5'000);
    host_->Wait(20'000);
    ASSERT_TRUE(Mapped());
  }
  bool Mapped() const {
    XWindowAttributes attributes{};
    return host_->Window().Exists() &&
           XGetWindowAttributes(XServer::View(), host_->Window().Id(), &attributes) != 0 &&
           attributes.map_state == IsViewable;
  }
  // Waits until the window has the size (the server's events taken).
  bool SizedTo(int w, int h) {
    for (int i = 0; i < 200; ++i) {
      if (host_->Window().Width() == w && host_->Window().Height() == h) return true;
      host_->Wait(5'000);
    }
    return false;
  }

  WindowEvent Key(uint32_t base, KeyModifiers mods = {}, const char* text = "") {
    WindowEvent event;
    event.kind = WindowEvent::Kind::kKey;
    event.base_keysym = base;
    event.modifiers = mods;
    event.text_length = static_cast<int>(std::strlen(text));
    std::memcpy(event.text, text, static_cast<size_t>(event.text_length));
    return event;
  }
  void Press(uint32_t base, KeyModifiers mods = {}, const char* text = "") {
    host_->HandleEvent(Key(base, mods, text));
  }
  std::vector<machine::KeyText> TakeKeys() {
    std::vector<machine::KeyText> keys;
    machine::KeyText key;
    while (host_->PollKeyText(key)) keys.push_back(key);
    return keys;
  }
  uint32_t FramePixel(int x, int y) const {
    return host_->Frame()[static_cast<size_t>(y) * kFrameWidth + x];
  }
  // What the server shows at a point of the window, 0xRRGGBB.
  uint32_t WindowPixel(int x, int y) const {
    XImage* image =
        XGetImage(XServer::View(), host_->Window().Id(), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xDEADBEEF;
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0x00FFFFFFu;
    XDestroyImage(image);
    return pixel;
  }
  // Every display pixel of frame pixel (x, y) at the window's scale (each
  // window line of the picture showing the frame row under its centre, so
  // rows repeat unevenly at 4:3), and the black around the picture.
  void ExpectShown(int x, int y, int height, int shown_height) {
    const int w = host_->Window().Width(), h = host_->Window().Height();
    const PictureLayout layout = FitPicture(w, h, kFrameWidth, shown_height);
    ASSERT_GE(layout.scale, 1);
    const int s = layout.scale;
    XImage* image = XGetImage(XServer::View(), host_->Window().Id(), 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    auto at = [&](int wx, int wy) {
      return static_cast<uint32_t>(XGetPixel(image, wx, wy)) & 0x00FFFFFFu;
    };
    int lines = 0;
    for (int line = 0; line < layout.target.h; ++line) {
      if (RowOfLine(line, height, layout.target.h) != y) continue;
      ++lines;
      for (int dx = 0; dx < s; ++dx) {
        ASSERT_EQ(at(layout.target.x + x * s + dx, layout.target.y + line),
                  FramePixel(x, y) & 0x00FFFFFFu)
            << x << "," << y << " on line " << line << " at scale " << s;
      }
    }
    EXPECT_GE(lines, s) << "row " << y;
    EXPECT_LE(lines, shown_height == height ? s : s * 6 / 5 + 1) << "row " << y;
    if (layout.target.x > 0) {
      EXPECT_EQ(at(0, layout.target.y), 0u);
    }
    if (layout.target.y > 0) {
      EXPECT_EQ(at(layout.target.x, 0), 0u);
    }
    XDestroyImage(image);
  }

  std::unique_ptr<WindowHost> host_;
};

TEST_F(WindowHostTest, DisplayIsAColourVgaWithAStandardTextScreen) {
  EXPECT_EQ(host_->DetectMonitor(), 7);
  EXPECT_EQ(host_->TextRows(), 25);
  EXPECT_EQ(host_->TextVideoMode(), 3);
  EXPECT_EQ(machine::g_screen.rows, 25);
  EXPECT_FALSE(host_->QuitSignalled());
}

// A key that is one of the PC's keys goes in as that key (what it types,
// Alt-T's "t", Ctrl-C's control character, is dropped); any other key goes
// in as the characters it types, which the layout and dead keys chose.
TEST_F(WindowHostTest, KeysQueueInTypedOrder) {
  Press(XK_q, {}, "q");
  Press(XK_F3);
  Press(XK_t, KeyModifiers{.alt = true}, "t");
  Press(XK_KP_Up, KeyModifiers{.num_lock = true}, "8");
  Press(XK_KP_Up, {}, "");
  Press(XK_e, {}, "\xC3\xA9");  // a dead key's character, with the key that ended it
  Press(XK_c, KeyModifiers{.ctrl = true}, "\x03");
  Press(XK_Shift_L, KeyModifiers{.shift = true});
  Press(XK_q, KeyModifiers{.shift = true}, "Q");
  Press(XK_q, KeyModifiers{.alt = true, .alt_gr = true}, "@");
  std::vector<machine::KeyText> expected = {
      machine::KeyText::Char('q'), machine::KeyText::Extended(61), machine::KeyText::Extended(20),
      machine::KeyText::Char('8'), machine::KeyText::Extended(72), machine::KeyText::Char(130),
      machine::KeyText::Char(3),   machine::KeyText::Char('Q'),    machine::KeyText::Char('@')};
  EXPECT_EQ(TakeKeys(), expected);
}

TEST_F(WindowHostTest, AltEnterBelongsToTheWindowAndItsRepeatsDoNothing) {
  Show();
  const bool before = host_->FullScreen();
  WindowEvent alt_enter = Key(XK_Return, KeyModifiers{.alt = true});
  host_->HandleEvent(alt_enter);
  EXPECT_NE(host_->FullScreen(), before);
  alt_enter.repeat = true;
  host_->HandleEvent(alt_enter);
  EXPECT_NE(host_->FullScreen(), before);
  alt_enter.repeat = false;
  host_->HandleEvent(alt_enter);
  EXPECT_EQ(host_->FullScreen(), before);
  Press(XK_Return, {}, "\r");
  EXPECT_EQ(TakeKeys(), std::vector<machine::KeyText>{machine::KeyText::Char(13)});
}

TEST_F(WindowHostTest, QueueHoldsAtLeastSixteenKeysAndDropsWhenFull) {
  for (int i = 0; i < static_cast<int>(kKeyQueueLimit) + 5; ++i) {
    const char text[2] = {static_cast<char>('a' + i % 26), 0};
    Press(XK_a + static_cast<uint32_t>(i % 26), {}, text);
  }
  std::vector<machine::KeyText> keys = TakeKeys();
  ASSERT_EQ(keys.size(), kKeyQueueLimit);
  EXPECT_GE(keys.size(), 16u);
  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(keys[i], machine::KeyText::Char('a' + i % 26)) << i;
}

TEST_F(WindowHostTest, WindowCloseAsksTheProgramToEnd) {
  WindowEvent event;
  event.kind = WindowEvent::Kind::kClose;
  host_->HandleEvent(event);
  EXPECT_TRUE(host_->QuitSignalled());
}

TEST_F(WindowHostTest, FirstTerminationSignalOnlyAsksTheProgramToEnd) {
  std::raise(SIGTERM);
  EXPECT_TRUE(host_->QuitSignalled());
}

TEST_F(WindowHostTest, MonochromeTypesGiveModeSevenInWhiteOnBlack) {
  Show();
  host_->MonitorTypeChosen(1);
  EXPECT_EQ(machine::g_screen.video_mode, 7);
  machine::SetColor(12, 1);
  machine::SetCursor(1, 1);
  machine::ShowCursor(false);
  machine::WriteText("\xDB");  // a full block: its foreground everywhere
  host_->PresentNow();
  EXPECT_EQ(FramePixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(FramePixel(8, 0), 0xFF000000u);  // column 2: a space in 7 on 0
}

TEST_F(WindowHostTest, ColourTextTypesKeepModeThree) {
  Show();
  host_->MonitorTypeChosen(3);
  EXPECT_EQ(machine::g_screen.video_mode, 3);
  machine::SetColor(12, 1);
  machine::SetCursor(1, 1);
  machine::WriteText("\xDB");
  machine::SetCursor(20, 1);
  host_->PresentNow();
  EXPECT_EQ(FramePixel(0, 0), 0xFFFF5555u);
}

TEST_F(WindowHostTest, PresentationShowsTheTextScreenAndClearsTheMarks) {
  Show();
  machine::SetColor(14, 1);
  machine::SetCursor(3, 5);
  machine::WriteText("Hi");
  machine::SetCursor(10, 1);
  machine::ShowCursor(false);
  host_->PresentNow();
  EXPECT_FALSE(machine::g_screen.changes.Any());
  ColorTable colors = TextColors(false);
  for (int line = 0; line < machine::kCellHeight; ++line) {
    for (int x = 0; x < 16; ++x) {
      uint8_t ch = x < 8 ? 'H' : 'i';
      bool on = machine::kFont8x16[ch][line] & (0x80 >> (x % 8));
      ASSERT_EQ(FramePixel(32 + x, 32 + line), colors[on ? 14 : 1]) << x << "," << line;
    }
  }
}

TEST_F(WindowHostTest, PresentationConvertsOnlyWhatTheMarksName) {
  Show();
  machine::EnterGraphicsScreen();
  host_->PresentNow();
  EXPECT_EQ(FramePixel(10, 10), 0xFF000000u);
  machine::PixelAt(10, 10) = 15;  // changed behind the model's back: no mark
  machine::PlotPoint(300, 400, 12);
  host_->PresentNow();
  EXPECT_EQ(FramePixel(300, 400), 0xFFFF5555u);
  EXPECT_EQ(FramePixel(10, 10), 0xFF000000u);
  // A palette change redraws everything through the new palette.
  machine::SetPaletteEntry(12, 63 * 256);
  host_->PresentNow();
  EXPECT_EQ(FramePixel(300, 400), 0xFF00FF00u);
  EXPECT_EQ(FramePixel(10, 10), 0xFFFFFFFFu);
  // So does a change of surface requested by the resident flow.
  machine::PixelAt(20, 20) = 14;
  host_->VideoModeChanged();
  host_->PresentNow();
  EXPECT_EQ(FramePixel(20, 20), 0xFFFFFF55u);
}

// What the server shows: the frame at the window's scale on black, scaled
// by the server, after a change and after a resize; and, in a window too
// small for the picture, shrunk through the image of the window's size.
// The 25-row text screen (640 x 400) shows at 4:3 by default, with
// --square-pixels each frame pixel an s x s square.
TEST_F(WindowHostTest, TheWindowShowsTheFrameAtItsScaleOnBlack) {
  for (bool square : {false, true}) {
    SCOPED_TRACE(square ? "square pixels" : "4:3");
    host_->Shutdown();
    g_window_options.square_pixels = square;
    Make(PlatformOptions{});
    g_window_options = WindowOptions{};
    const int shown = square ? 400 : 480;
    machine::SetColor(15, 4);
    machine::SetCursor(1, 1);
    machine::WriteText("A");
    machine::ShowCursor(false);
    Show();
    // Twice the picture: the screen has room.
    ASSERT_EQ(host_->Window().Width(), 1280);
    ASSERT_EQ(host_->Window().Height(), 2 * shown);
    ASSERT_FALSE(host_->PaintedThroughImage());
    for (int y = 0; y < 16; ++y) ExpectShown(y % 8, y, 400, shown);
    EXPECT_EQ(FramePixel(0, 0), TextColors(false)[4]);
    // A later change reaches the window; so does everything after a resize.
    machine::SetCursor(25, 80);
    machine::WriteText("Z");
    host_->Wait(40'000);
    for (int x = 632; x < 640; ++x) ExpectShown(x, 24 * machine::kCellHeight + 6, 400, shown);
    XResizeWindow(XServer::View(), host_->Window().Id(), 700, 500);
    XSync(XServer::View(), False);
    ASSERT_TRUE(SizedTo(700, 500));
    host_->Wait(40'000);
    ExpectShown(0, 5, 400, shown);
    ExpectShown(639, 399, 400, shown);
    XResizeWindow(XServer::View(), host_->Window().Id(), 320, 200);
    XSync(XServer::View(), False);
    ASSERT_TRUE(SizedTo(320, 200));
    host_->Wait(40'000);
    EXPECT_TRUE(host_->PaintedThroughImage());
    const PixelRect shrunk = FitPicture(320, 200, kFrameWidth, shown).target;
    EXPECT_EQ(WindowPixel(shrunk.x, shrunk.y), FramePixel(0, 0) & 0x00FFFFFFu);
  }
}

// Enlarged, small changes of one or a few colours are filled and the
// others copied, scaled: either way every pixel of the picture shows its
// frame pixel, read back from the server in one image.
TEST_F(WindowHostTest, SmallChangesShowExactlyAtTwiceTheSize) {
  machine::EnterGraphicsScreen();
  host_->VideoModeChanged();
  Show();
  ASSERT_EQ(host_->Window().Width(), 1280);
  ASSERT_EQ(host_->Window().Height(), 960);
  ASSERT_FALSE(host_->PaintedThroughImage());
  // Squares of one colour, a line's steps, a box over the line, a single
  // pixel, and a patch of many colours.
  for (int i = 0; i < 40; ++i) {
    const int x = 13 + i * 15, y = 7 + (i * 37) % 450;
    machine::FillRect(x, y, x + i % 5, y + i % 4, 1 + i % 15);
  }
  machine::DrawLine(20, 300, 400, 341, 14);
  machine::FillRect(100, 305, 104, 320, 2);
  machine::PixelAt(639, 479) = 9;
  for (int x = 0; x < 16; ++x) {
    for (int y = 0; y < 4; ++y) machine::PixelAt(500 + x, 400 + y) = static_cast<uint8_t>(x ^ y);
  }
  host_->PresentNow();
  XSync(static_cast<Display*>(host_->Window().Connection()), False);
  host_->Wait(40'000);
  XImage* image =
      XGetImage(XServer::View(), host_->Window().Id(), 0, 0, 1280, 960, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  int wrong = 0;
  for (int y = 0; y < 960 && wrong < 5; ++y) {
    for (int x = 0; x < 1280 && wrong < 5; ++x) {
      const uint32_t shown = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0x00FFFFFFu;
      const uint32_t expected = FramePixel(x / 2, y / 2) & 0x00FFFFFFu;
      if (shown != expected) {
        ADD_FAILURE() << "window " << x << "," << y << " shows " << std::hex << shown
                      << " for frame pixel " << std::hex << expected;
        ++wrong;
      }
    }
  }
  XDestroyImage(image);
}

// A button or the wheel, or the pointer moved more than a few pixels, while
// a pattern draws ends the run as a blank, a key that is no short-cut; not
// in a menu (no pattern step between the polls), not for a twitch, and
// never with --keys-only.
TEST_F(WindowHostTest, ThePointerEndsAPatternAsAKeyThatIsNoShortCut) {
  Display* view = XServer::View();
  auto move_to = [&](int x, int y) {
    XWarpPointer(view, 0, DefaultRootWindow(view), 0, 0, 0, 0, x, y);
    XSync(view, False);
  };
  // Polls as the run loop makes them, a pattern step after each.
  auto draw = [&](bool step) {
    machine::KeyText key;
    for (int turn = 0; turn < 3; ++turn) {
      host_->PollKeyText(key);
      if (step) host_->PatternStepDone();
    }
  };
  // A button as the server delivers it to the window.
  auto press = [&] {
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.window = host_->Window().Id();
    event.xbutton.root = DefaultRootWindow(view);
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    XSendEvent(view, host_->Window().Id(), False, ButtonPressMask, &event);
    XSync(view, False);
  };
  struct Case {
    const char* what;
    bool keys_only;
    bool drawing;
    int move;  // pixels the pointer moves; 0: a button instead
    bool ends;
  } cases[] = {
      {"a button", false, true, 0, true},
      {"a move of 40 pixels", false, true, 40, true},
      {"a twitch of 4 pixels", false, true, 4, false},
      {"a button in a menu", false, false, 0, false},
      {"a button with --keys-only", true, true, 0, false},
      {"a move with --keys-only", true, true, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_->Shutdown();
    g_window_options.keys_only = c.keys_only;
    Make(PlatformOptions{});
    g_window_options = WindowOptions{};
    Show();
    const PixelRect place = host_->Window().Place();
    const int x = place.x + place.w / 2, y = place.y + place.h / 2;
    move_to(x, y);
    draw(c.drawing);
    if (c.move > 0) {
      move_to(x + c.move, y);
    } else {
      press();
    }
    for (int i = 0; i < 20; ++i) host_->Wait(5'000);
    EXPECT_EQ(TakeKeys(), c.ends ? std::vector<machine::KeyText>{machine::KeyText::Char(' ')}
                                 : std::vector<machine::KeyText>{});
  }
}

TEST_F(WindowHostTest, ClockIsTheLocalWallClock) {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  int64_t micros = host_->TimeOfDayMicros();
  int64_t expected = ((int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + local.tm_sec) * 1'000'000;
  int64_t difference = (micros - expected + machine::kMicrosPerDay) % machine::kMicrosPerDay;
  EXPECT_LT(difference, 2'000'000);
  machine::CalendarDate today = host_->Today();
  EXPECT_EQ(today.year, local.tm_year + 1900);
  EXPECT_EQ(today.month, local.tm_mon + 1);
  EXPECT_EQ(today.day, local.tm_mday);
}

// The window is made unmapped and black (nothing below shows through before
// the first picture), titled, resizable and named with its process, and
// maps at the first frame.
TEST_F(WindowHostTest, WindowOpensUnmappedAndShowsAtTheFirstFrame) {
  Display* view = XServer::View();
  const unsigned long id = host_->Window().Id();
  ASSERT_NE(id, 0u);
  EXPECT_FALSE(Mapped());
  char* name = nullptr;
  // The window's requests reach the server on the program's connection.
  for (int i = 0; i < 100 && XFetchName(view, id, &name) == 0; ++i) ::usleep(10'000);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "GLIMWEFT(tm)");
  XFree(name);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(view, id, &hints, &supplied), 0);
  EXPECT_EQ(hints.flags & PMaxSize, 0);
  XClassHint class_hint{};
  ASSERT_NE(XGetClassHint(view, id, &class_hint), 0);
  EXPECT_STREQ(class_hint.res_class, "glimweft");
  XFree(class_hint.res_name);
  XFree(class_hint.res_class);
  XWindowAttributes attributes{};
  ASSERT_NE(XGetWindowAttributes(view, id, &attributes), 0);
  EXPECT_FALSE(attributes.override_redirect);
  Show();
  EXPECT_TRUE(Mapped());
}

TEST_F(WindowHostTest, FullScreenOptionCoversTheScreenWithoutAWindowManager) {
  host_->Shutdown();
  g_window_options.fullscreen = true;
  PlatformOptions options;
  Make(options);
  g_window_options = WindowOptions{};
  Show();
  EXPECT_TRUE(host_->FullScreen());
  const PixelRect place = host_->Window().Place();
  EXPECT_EQ(place, (PixelRect{0, 0, 1600, 1200}));
}

TEST_F(WindowHostTest, ResidentHooksGiveUpAndRetakeTheDisplay) {
  Press(XK_F1);
  host_->ResidentDetach();
  EXPECT_FALSE(host_->Window().Connected());
  EXPECT_FALSE(host_->Window().Exists());

  host_->ResidentPopUp();
  ASSERT_TRUE(host_->Window().Exists());
  for (int i = 0; i < 200 && !Mapped(); ++i) host_->Wait(5'000);
  ASSERT_TRUE(Mapped());
  XWindowAttributes attributes{};
  ASSERT_NE(XGetWindowAttributes(XServer::View(), host_->Window().Id(), &attributes), 0);
  // Over the whole screen by its own place and size, which no window
  // manager may change.
  EXPECT_TRUE(attributes.override_redirect);
  EXPECT_EQ(host_->Window().Place(), (PixelRect{0, 0, 1600, 1200}));
  machine::KeyText key;
  EXPECT_FALSE(host_->PollKeyText(key));  // keys from before the pop-up are gone
  Press(XK_F8);
  EXPECT_TRUE(host_->PollKeyText(key));
  EXPECT_EQ(key, machine::KeyText::Extended(66));

  host_->ResidentPopDown();
  EXPECT_FALSE(host_->Window().Exists());
  host_->ResidentPopUp();
  EXPECT_TRUE(host_->Window().Exists());
  host_->ResidentPopDown();
}

TEST(WindowFactoryTest, NoDisplayIsOneClearLine) {
  const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY"};
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : names) {
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    unsetenv(name);
  }
  EXPECT_FALSE(WindowDisplayReachable());
  std::string error;
  EXPECT_EQ(MakeWindowHost(PlatformOptions{}, error), nullptr);
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  // Only a Wayland display: the window says it needs X11 (Xwayland).
  setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  error.clear();
  EXPECT_EQ(MakeWindowHost(PlatformOptions{}, error), nullptr);
  EXPECT_NE(error.find("Xwayland"), std::string::npos) << error;
  unsetenv("WAYLAND_DISPLAY");
  for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace
}  // namespace glw::hosts::window
