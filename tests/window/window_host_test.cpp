// The window host on SDL's offscreen driver: keys from synthetic events,
// the quit request, and what a presentation converts.
#include "hosts/window/window_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "hosts/services/key_queue.h"
#include "hosts/window/window_entry.h"
#include "machine/font.h"
#include "machine/screen.h"

namespace glw::platform::window {
namespace {

using namespace picture;

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // SDL's software renderer on a plain framebuffer: no GL driver is loaded,
    // so the test sees only this program's own memory.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    Make(WindowOptions{});
  }
  void TearDown() override {
    if (host_) host_->Shutdown();
    host_.reset();
    g_window_options = WindowOptions{};
  }
  // A host with the window's own options.
  void Make(const WindowOptions& own) {
    if (host_) host_->Shutdown();
    host_.reset();
    g_window_options = own;
    PlatformOptions options;
    options.pace = 0;
    std::string error;
    std::unique_ptr<Host> made = MakeWindowHost(options, error);
    ASSERT_NE(made, nullptr) << error;
    host_.reset(static_cast<WindowHost*>(made.release()));
  }

  void KeyDown(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    host_->HandleEvent(event);
  }
  void Text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    host_->HandleEvent(event);
  }
  std::vector<KeyText> TakeKeys() {
    std::vector<KeyText> keys;
    KeyText key;
    while (host_->PollKeyText(key)) keys.push_back(key);
    return keys;
  }
  uint32_t FramePixel(int x, int y) const {
    return host_->Frame()[static_cast<size_t>(y) * kFrameWidth + x];
  }

  std::unique_ptr<WindowHost> host_;
};

TEST_F(WindowHostTest, DisplayIsAColourVgaWithAStandardTextScreen) {
  EXPECT_EQ(host_->DetectMonitor(), 7);
  EXPECT_EQ(host_->TextRows(), 25);
  EXPECT_EQ(host_->TextVideoMode(), 3);
  EXPECT_EQ(g_screen.rows, 25);
  EXPECT_FALSE(host_->QuitSignalled());
}

TEST_F(WindowHostTest, KeyEventsQueueInTypedOrder) {
  KeyDown(SDLK_q);
  Text("q");
  KeyDown(SDLK_F3);
  KeyDown(SDLK_t, KMOD_LALT);
  Text("t");  // X11 also types the letter of Alt-T: it must not reach the program
  KeyDown(SDLK_KP_8, KMOD_NUM);
  Text("8");
  KeyDown(SDLK_e);
  Text("\xC3\xA9");
  KeyDown(SDLK_c, KMOD_LCTRL);
  KeyDown(SDLK_LSHIFT, KMOD_LSHIFT);
  KeyDown(SDLK_q, KMOD_LSHIFT);
  Text("Q");
  std::vector<KeyText> expected = {KeyText::Char('q'), KeyText::Extended(61), KeyText::Extended(20),
                                   KeyText::Char('8'), KeyText::Char(130),    KeyText::Char(3),
                                   KeyText::Char('Q')};
  EXPECT_EQ(TakeKeys(), expected);
}

TEST_F(WindowHostTest, AltEnterBelongsToTheWindow) {
  bool before = host_->FullScreen();
  KeyDown(SDLK_RETURN, KMOD_LALT);
  EXPECT_NE(host_->FullScreen(), before);
  KeyDown(SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(host_->FullScreen(), before);
  KeyDown(SDLK_RETURN);
  EXPECT_EQ(TakeKeys(), std::vector<KeyText>{KeyText::Char(13)});
}

TEST_F(WindowHostTest, QueueHoldsAtLeastSixteenKeysAndDropsWhenFull) {
  for (int i = 0; i < static_cast<int>(kKeyQueueLimit) + 5; ++i) {
    KeyDown(SDLK_a);
    Text(std::string(1, static_cast<char>('a' + i % 26)).c_str());
  }
  std::vector<KeyText> keys = TakeKeys();
  ASSERT_EQ(keys.size(), kKeyQueueLimit);
  EXPECT_GE(keys.size(), 16u);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], KeyText::Char('a' + i % 26)) << i;
}

TEST_F(WindowHostTest, WindowCloseAsksTheProgramToEnd) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  host_->HandleEvent(event);
  EXPECT_TRUE(host_->QuitSignalled());
}

TEST_F(WindowHostTest, FirstTerminationSignalOnlyAsksTheProgramToEnd) {
  std::raise(SIGTERM);
  EXPECT_TRUE(host_->QuitSignalled());
}

TEST_F(WindowHostTest, MonochromeTypesGiveModeSevenInWhiteOnBlack) {
  host_->MonitorTypeChosen(1);
  EXPECT_EQ(g_screen.video_mode, 7);
  SetColor(12, 1);
  SetCursor(1, 1);
  ShowCursor(false);
  WriteText("\xDB");  // a full block: its foreground everywhere
  host_->PresentNow();
  EXPECT_EQ(FramePixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(FramePixel(8, 0), 0xFF000000u);  // column 2: a space in 7 on 0
}

TEST_F(WindowHostTest, ColourTextTypesKeepModeThree) {
  host_->MonitorTypeChosen(3);
  EXPECT_EQ(g_screen.video_mode, 3);
  SetColor(12, 1);
  SetCursor(1, 1);
  WriteText("\xDB");
  SetCursor(20, 1);
  host_->PresentNow();
  EXPECT_EQ(FramePixel(0, 0), 0xFFFF5555u);
}

TEST_F(WindowHostTest, PresentationShowsTheTextScreenAndClearsTheMarks) {
  SetColor(14, 1);
  SetCursor(3, 5);
  WriteText("Hi");
  SetCursor(10, 1);
  ShowCursor(false);
  host_->PresentNow();
  EXPECT_FALSE(g_screen.changes.Any());
  ColorTable colors = TextColors(false);
  for (int line = 0; line < kCellHeight; ++line) {
    for (int x = 0; x < 16; ++x) {
      uint8_t ch = x < 8 ? 'H' : 'i';
      bool on = kFont8x16[ch][line] & (0x80 >> (x % 8));
      ASSERT_EQ(FramePixel(32 + x, 32 + line), colors[on ? 14 : 1]) << x << "," << line;
    }
  }
}

TEST_F(WindowHostTest, PresentationConvertsOnlyWhatTheMarksName) {
  EnterGraphicsScreen();
  host_->PresentNow();
  EXPECT_EQ(FramePixel(10, 10), 0xFF000000u);
  PixelAt(10, 10) = 15;  // changed behind the model's back: no mark
  PlotPoint(300, 400, 12);
  host_->PresentNow();
  EXPECT_EQ(FramePixel(300, 400), 0xFFFF5555u);
  EXPECT_EQ(FramePixel(10, 10), 0xFF000000u);
  // A palette change redraws everything through the new palette.
  SetPaletteEntry(12, 63 * 256);
  host_->PresentNow();
  EXPECT_EQ(FramePixel(300, 400), 0xFF00FF00u);
  EXPECT_EQ(FramePixel(10, 10), 0xFFFFFFFFu);
  // So does a change of surface requested by the resident flow.
  PixelAt(20, 20) = 14;
  host_->VideoModeChanged();
  host_->PresentNow();
  EXPECT_EQ(FramePixel(20, 20), 0xFFFFFF55u);
}

// The 25-row text screen (640 x 400) in the window's surface: at 4:3 by
// default, each window line showing the frame row under its centre (rows
// repeated evenly, a fifth of them once more at the scale of one); with
// --square-pixels each frame pixel an s x s square. Centred on black.
TEST_F(WindowHostTest, WindowSurfaceShowsTheFrameAtItsScaleOnBlack) {
  for (bool square : {false, true}) {
    SCOPED_TRACE(square ? "square pixels" : "4:3");
    WindowOptions own;
    own.square_pixels = square;
    Make(own);
    ASSERT_TRUE(host_->DrawsOnSurface());
    SetColor(15, 4);
    SetCursor(1, 1);
    WriteText("A");
    ShowCursor(false);
    host_->PresentNow();
    // Window line `line` of the picture shows frame row (line + 1/2) x 400 / lines.
    auto check = [&](int x, int y) {
      SDL_Surface* surface = SDL_GetWindowSurface(host_->Window());
      ASSERT_NE(surface, nullptr);
      const int shown = square ? 400 : 480;
      const int s = std::min(surface->w / kFrameWidth, surface->h / shown);
      ASSERT_GE(s, 1);
      const int lines = shown * s;
      const int left = (surface->w - kFrameWidth * s) / 2, top = (surface->h - lines) / 2;
      const auto* pixels = static_cast<const uint32_t*>(surface->pixels);
      const int pitch = surface->pitch / 4;
      auto at = [&](int wx, int wy) {
        return pixels[static_cast<size_t>(wy) * pitch + wx] & 0x00FFFFFFu;
      };
      int found = 0;
      for (int line = 0; line < lines; ++line) {
        if (static_cast<int>((line + 0.5) * 400 / lines) != y) continue;
        ++found;
        for (int dx = 0; dx < s; ++dx) {
          ASSERT_EQ(at(left + x * s + dx, top + line), FramePixel(x, y) & 0x00FFFFFFu)
              << x << "," << y << " on line " << line;
        }
      }
      EXPECT_GE(found, s) << "row " << y;
      EXPECT_LE(found, square ? s : s * 6 / 5 + 1) << "row " << y;
      if (left > 0) {
        EXPECT_EQ(at(0, top), 0u);
      }
      if (top > 0) {
        EXPECT_EQ(at(left, 0), 0u);
      }
    };
    for (int x = 0; x < 8; ++x) {
      for (int y = 0; y < 16; ++y) check(x, y);
    }
    EXPECT_EQ(FramePixel(0, 0), TextColors(false)[4]);
    // A later change reaches the window; so does everything after a resize.
    SetCursor(25, 80);
    WriteText("Z");
    host_->Wait(20'000);
    for (int x = 632; x < 640; ++x) check(x, 24 * kCellHeight + 6);
    SDL_SetWindowSize(host_->Window(), 700, 500);
    host_->Wait(20'000);
    host_->PresentNow();
    check(0, 5);
    check(639, 399);
  }
}

// A button or the wheel while a pattern draws ends the run as a blank, a key
// that is no short-cut; not in a menu (no pattern step between the polls),
// and never with --keys-only.
TEST_F(WindowHostTest, ButtonsEndAPatternAsAKeyThatIsNoShortCut) {
  auto press = [&](Uint32 type) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEBUTTONDOWN) event.button.button = SDL_BUTTON_LEFT;
    if (type == SDL_MOUSEWHEEL) event.wheel.y = 1;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  };
  // Polls as the run loop makes them, a pattern step after each.
  auto draw = [&](bool step) {
    KeyText key;
    for (int turn = 0; turn < 3; ++turn) {
      host_->PollKeyText(key);
      if (step) host_->PatternStepDone();
    }
  };
  struct Case {
    bool keys_only;
    bool drawing;
    Uint32 event;
    bool ends;
  } cases[] = {
      {false, true, SDL_MOUSEBUTTONDOWN, true},   {false, true, SDL_MOUSEWHEEL, true},
      {false, false, SDL_MOUSEBUTTONDOWN, false},  // a menu waits for its keys
      {true, true, SDL_MOUSEBUTTONDOWN, false},   {true, true, SDL_MOUSEWHEEL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "keys only " << c.keys_only << ", drawing " << c.drawing
                                    << ", event " << c.event);
    WindowOptions own;
    own.keys_only = c.keys_only;
    Make(own);
    draw(c.drawing);
    press(c.event);
    host_->Wait(20'000);
    std::vector<KeyText> keys;
    KeyText key;
    while (host_->PollKeyText(key)) keys.push_back(key);
    EXPECT_EQ(keys, c.ends ? std::vector<KeyText>{KeyText::Char(' ')} : std::vector<KeyText>{});
  }
}

TEST_F(WindowHostTest, ClockIsTheLocalWallClock) {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  int64_t micros = host_->TimeOfDayMicros();
  int64_t expected = ((int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + local.tm_sec) * 1'000'000;
  int64_t difference = (micros - expected + kMicrosPerDay) % kMicrosPerDay;
  EXPECT_LT(difference, 2'000'000);
  CalendarDate today = host_->Today();
  EXPECT_EQ(today.year, local.tm_year + 1900);
  EXPECT_EQ(today.month, local.tm_mon + 1);
  EXPECT_EQ(today.day, local.tm_mday);
}

TEST_F(WindowHostTest, WindowOpensHiddenAndShowsAtTheFirstFrame) {
  ASSERT_NE(host_->Window(), nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(host_->Window()) & SDL_WINDOW_HIDDEN);
  EXPECT_STREQ(SDL_GetWindowTitle(host_->Window()), "GLIMWEFT(tm)");
  host_->Wait(1000);
  Uint32 flags = SDL_GetWindowFlags(host_->Window());
  EXPECT_FALSE(flags & SDL_WINDOW_HIDDEN);
  EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
}

TEST_F(WindowHostTest, FullScreenOptionStartsFullScreen) {
  host_->Shutdown();
  g_window_options.fullscreen = true;
  std::string error;
  std::unique_ptr<Host> made = MakeWindowHost(PlatformOptions{}, error);
  g_window_options = WindowOptions{};
  ASSERT_NE(made, nullptr) << error;
  host_.reset(static_cast<WindowHost*>(made.release()));
  host_->PresentNow();
  EXPECT_TRUE(host_->FullScreen());
  EXPECT_TRUE(SDL_GetWindowFlags(host_->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST_F(WindowHostTest, ResidentHooksGiveUpAndRetakeTheDisplay) {
  KeyDown(SDLK_F1);
  host_->ResidentDetach();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_AUDIO), 0u);
  EXPECT_EQ(host_->Window(), nullptr);

  host_->ResidentPopUp();
  ASSERT_NE(host_->Window(), nullptr);
  Uint32 flags = SDL_GetWindowFlags(host_->Window());
  EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
  // It covers the screen by its own place and size; a full-screen flag would
  // only make SDL wait for a change that never comes.
  EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_Rect screen{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
  int x = -1, y = -1, w = 0, h = 0;
  SDL_GetWindowPosition(host_->Window(), &x, &y);
  SDL_GetWindowSize(host_->Window(), &w, &h);
  EXPECT_EQ(w, screen.w);
  EXPECT_EQ(h, screen.h);
  EXPECT_EQ(x, screen.x);
  EXPECT_EQ(y, screen.y);
  EXPECT_FALSE(flags & SDL_WINDOW_HIDDEN);
  KeyText key;
  EXPECT_FALSE(host_->PollKeyText(key));  // keys from before the pop-up are gone
  KeyDown(SDLK_F8);
  EXPECT_TRUE(host_->PollKeyText(key));
  EXPECT_EQ(key, KeyText::Extended(66));

  host_->ResidentPopDown();
  EXPECT_EQ(host_->Window(), nullptr);
  host_->ResidentPopUp();
  EXPECT_NE(host_->Window(), nullptr);
  host_->ResidentPopDown();
}

TEST(WindowFactoryTest, NoDisplayIsOneClearLine) {
  const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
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
  for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace
}  // namespace glw::platform::window
