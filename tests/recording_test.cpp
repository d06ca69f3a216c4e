// --record: the animated GIF holds, frame by frame, exactly what the headless
// dumps show at the same virtual times; it leaves the run itself unchanged,
// and a path that cannot be written stops the run before it starts.
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "machine/screen.h"
#include "test_support.h"

namespace glw {
namespace {

using test::HiddenFiles;
using test::ReadFile;
using test::RunGlimweft;
using test::ScratchDir;

using Frame = std::vector<uint32_t>;  // packed RGB, row by row

uint32_t Packed(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

struct Movie {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<Frame> frames;  // each as a viewer composes it
  std::vector<int> delays;    // centiseconds
  int local_tables = 0;
};

// Decodes with giflib and composes the frames the way a viewer does; keeps
// every frame, or only the last.
Movie Decode(const std::string& path, bool every_frame = true) {
  Movie movie;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return movie;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return movie;
  }
  movie.width = gif->SWidth;
  movie.height = gif->SHeight;
  Frame canvas(static_cast<size_t>(movie.width) * movie.height, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (d.ColorMap) ++movie.local_tables;
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    movie.delays.push_back(control.DelayTime);
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType& c = map->Colors[image.RasterBits[y * d.Width + x]];
        canvas[static_cast<size_t>(d.Top + y) * movie.width + d.Left + x] =
            Packed(c.Red, c.Green, c.Blue);
      }
    }
    if (every_frame || movie.frames.empty()) {
      movie.frames.push_back(canvas);
    } else {
      movie.frames.back() = canvas;
    }
  }
  DGifCloseFile(gif, &error);
  movie.ok = true;
  return movie;
}

// A --dump-pixels file through its palette.
Frame PixelDumpColors(const std::string& pgm) {
  std::istringstream in(pgm);
  std::string magic, hash, word;
  in >> magic >> hash >> word;  // "P5", "#", "palette"
  std::array<uint32_t, 16> palette{};
  for (uint32_t& value : palette) in >> value;
  int width = 0, height = 0, top = 0;
  in >> width >> height >> top;
  in.get();
  Frame colors;
  for (int i = 0; i < width * height; ++i) {
    machine::Rgb c = machine::PaletteRgb(palette[static_cast<uint8_t>(in.get()) & 15]);
    colors.push_back(Packed(c.r, c.g, c.b));
  }
  return colors;
}

Frame SnapshotColors(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  Frame colors;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    colors.push_back(Packed(rgb[i], rgb[i + 1], rgb[i + 2]));
  return colors;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

struct RecordCase {
  const char* name;
  int pattern;
  std::vector<std::string> tail;  // the program's own options
  int fps;
  double run_seconds;
  std::vector<int> checked_frames;
};

TEST(RecordingTest, FramesAreTheHeadlessDumpsAtTheSameVirtualTimes) {
  const RecordCase cases[] = {
      // Symmetry cycles its palette: frames with a local colour table.
      {"graphics screen, palette changes", 11, {}, 10, 3, {0, 7, 18, 30}},
      {"text screen", 1, {"/B"}, 4, 3, {0, 5, 12}},
      {"text pattern on the graphics screen", 1, {}, 10, 2, {3, 20}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = ScratchDir();
    SettingsRecord settings;
    settings.PatternNumber = static_cast<int16_t>(c.pattern);
    test::WriteSettingsFile(dir + "/GLWSETUP.BIN", settings);
    std::vector<std::string> args = {
        "--headless",         "--keys", "@" + Seconds(c.run_seconds) + " end",
        "--record",           "r.gif",  "--record-fps",
        std::to_string(c.fps)};
    args.insert(args.end(), c.tail.begin(), c.tail.end());
    test::RunResult run = RunGlimweft(args, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    Movie movie = Decode(dir + "/r.gif");
    ASSERT_TRUE(movie.ok);
    // A frame per frame period, the one the run ends in too.
    const auto periods = static_cast<size_t>(c.run_seconds * c.fps + 1);
    ASSERT_EQ(movie.frames.size(), periods);
    for (int delay : movie.delays) EXPECT_EQ(delay, 100 / c.fps);
    if (c.pattern == 11) {
      EXPECT_GT(movie.local_tables, 0);
    }
    const bool graphics = c.tail.empty();
    EXPECT_EQ(movie.height, graphics ? 480 : 400);
    for (int k : c.checked_frames) {
      SCOPED_TRACE("frame " + std::to_string(k));
      std::vector<std::string> at = {"--headless", "--keys",
                                     "@" + Seconds(static_cast<double>(k) / c.fps) + " end"};
      at.insert(at.end(), c.tail.begin(), c.tail.end());
      at.insert(at.end(),
                {graphics ? "--dump-pixels" : "--snapshot", graphics ? "p.pgm" : "s.png"});
      ASSERT_EQ(RunGlimweft(at, dir).status, 0);
      Frame expected =
          graphics ? PixelDumpColors(ReadFile(dir + "/p.pgm")) : SnapshotColors(dir + "/s.png");
      ASSERT_EQ(expected.size(), movie.frames[static_cast<size_t>(k)].size());
      EXPECT_TRUE(expected == movie.frames[static_cast<size_t>(k)]);
    }
  }
}

TEST(RecordingTest, TheLastFrameIsTheSnapshotAndTheRunIsUnchanged) {
  std::string dir = ScratchDir();
  test::WriteSettingsFile(dir + "/GLWSETUP.BIN", SettingsRecord{});
  const std::vector<std::string> run = {"--headless", "--start-time", "08:30:15.25",
                                        "--steps",    "3000",         "--dump-cells",
                                        "c.txt",      "--snapshot",   "s.png"};
  ASSERT_EQ(RunGlimweft(run, dir).status, 0);
  const std::string cells = ReadFile(dir + "/c.txt"), png = ReadFile(dir + "/s.png");
  std::vector<std::string> recorded = run;
  recorded.insert(recorded.end(), {"--record", "r.gif"});
  ASSERT_EQ(RunGlimweft(recorded, dir).status, 0);
  EXPECT_EQ(ReadFile(dir + "/c.txt"), cells);
  EXPECT_EQ(ReadFile(dir + "/s.png"), png);
  Movie movie = Decode(dir + "/r.gif");
  ASSERT_TRUE(movie.ok);
  ASSERT_FALSE(movie.frames.empty());
  EXPECT_TRUE(movie.frames.back() == SnapshotColors(dir + "/s.png"));
}

// A file that takes no more (a full disk): one line naming it, status 1.
TEST(RecordingTest, AWriteThatFailsMidwayFailsTheRun) {
  if (!test::FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string dir = ScratchDir();
  test::WriteSettingsFile(dir + "/GLWSETUP.BIN", SettingsRecord{});
  test::RunResult run =
      RunGlimweft({"--headless", "--keys", "@2 end", "--record", "/dev/full"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "GLIMWEFT(tm): cannot write /dev/full: No space left on device\n");
}

// A disk that fills up midway (here a file size limit, which cuts a write
// short): the run fails with one line, and the earlier recording under the
// name stays as it was: the new one is not complete.
TEST(RecordingTest, AWriteCutShortFailsTheRunAndLeavesTheOldRecording) {
  std::string dir = ScratchDir();
  SettingsRecord settings;
  settings.PatternNumber = 10;  // Rain on the Window: frames of some size
  test::WriteSettingsFile(dir + "/GLWSETUP.BIN", settings);
  ASSERT_EQ(RunGlimweft({"--headless", "--keys", "@1 end", "--record", "r.gif"}, dir).status, 0);
  const std::string old_recording = ReadFile(dir + "/r.gif");
  ASSERT_TRUE(Decode(dir + "/r.gif").ok);
  rlimit found{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &found), 0);
  rlimit limited = found;
  limited.rlim_cur = 20'000;
  auto* found_action = ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  test::RunResult run = RunGlimweft({"--headless", "--keys", "@10 end", "--record", "r.gif"}, dir);
  ::setrlimit(RLIMIT_FSIZE, &found);
  ::signal(SIGXFSZ, found_action);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "GLIMWEFT(tm): cannot write r.gif: File too large\n");
  EXPECT_EQ(ReadFile(dir + "/r.gif"), old_recording);
  EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{});
}

// A scripted dump that cannot be written fails the run, status 1; the
// recording still ends as a complete GIF of the run up to that moment.
TEST(RecordingTest, ADumpThatFailsMidwayLeavesACompleteRecording) {
  std::string dir = ScratchDir();
  test::WriteSettingsFile(dir + "/GLWSETUP.BIN", SettingsRecord{});
  test::RunResult run = RunGlimweft({"--headless", "--keys", "@2 dump @3 end", "--dump-cells",
                                     "no/such/directory/c.txt", "--record", "r.gif"},
                                    dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  Movie movie = Decode(dir + "/r.gif");
  ASSERT_TRUE(movie.ok);
  EXPECT_EQ(movie.frames.size(), 21u);  // 0 to 2 seconds at 10 a second
}

// A signal midway ends the run through its normal path: status 0, a complete
// GIF whose last frame is the snapshot that the end of the run writes.
TEST(RecordingTest, ASignalMidwayLeavesACompleteRecording) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    std::string dir = ScratchDir();
    SettingsRecord settings;
    settings.PatternNumber = 10;  // Rain on the Window
    test::WriteSettingsFile(dir + "/GLWSETUP.BIN", settings);
    test::ChildOptions in_dir;
    in_dir.directory = dir;
    // A virtual day: only the signal ends it.
    test::ChildProcess child(
        {GLW_BINARY, "--headless", "--limit", "86400", "--record", "r.gif", "--snapshot", "s.png"},
        in_dir);
    ASSERT_TRUE(child.Running());
    // The recording grows under its hidden name until the run ends.
    ASSERT_TRUE(test::WaitForHiddenFile(dir, 20'000));
    EXPECT_FALSE(test::FileExists(dir + "/r.gif"));
    child.Signal(signal_number);
    test::ChildResult end = child.Wait();
    ASSERT_EQ(end.signal, 0) << "ended by signal " << end.signal;
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{});
    Movie movie = Decode(dir + "/r.gif", false);
    ASSERT_TRUE(movie.ok);
    EXPECT_GT(movie.delays.size(), 2u);
    ASSERT_FALSE(movie.frames.empty());
    EXPECT_TRUE(movie.frames.back() == SnapshotColors(dir + "/s.png"));
  }
}

// A run whose host cannot start leaves the path as it found it: a file the
// recording would have replaced keeps its bytes, and a device stays.
TEST(RecordingTest, ARunThatCannotStartLeavesThePathAsItWas) {
  std::string dir = ScratchDir();
  // What an earlier recording starts with, so that it may be replaced.
  test::WriteFile(dir + "/old.gif", "GIF89a, an earlier recording");
  // A device node of its own (a copy of /dev/null), where making one is allowed.
  const bool have_device = ::mknod((dir + "/null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  // No desktop and no terminal (standard input is /dev/null): no host starts.
  std::vector<std::pair<std::string, std::string>> desktop;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = ::getenv(name)) desktop.emplace_back(name, value);
    ::unsetenv(name);
  }
  for (const char* path : {"old.gif", "null"}) {
    SCOPED_TRACE(path);
    if (std::string(path) == "null" && !have_device) continue;
    test::RunResult run = RunGlimweft({"--record", path}, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  for (const auto& [name, value] : desktop) ::setenv(name.c_str(), value.c_str(), 1);
  EXPECT_EQ(ReadFile(dir + "/old.gif"), "GIF89a, an earlier recording");
  EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{});
  if (have_device) {
    EXPECT_TRUE(test::FileExists(dir + "/null"));
  }
}

// A pipe cannot hold a GIF, whose header is mended as the run goes: refused
// before anything is drawn.
TEST(RecordingTest, APipeIsRefusedBeforeAnythingIsDrawn) {
  std::string dir = ScratchDir();
  const std::string fifo = dir + "/pipe.gif";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  test::RunResult run = RunGlimweft(
      {"--headless", "--keys", "@1 end", "--snapshot", "s.png", "--record", "pipe.gif"}, dir);
  ::close(reader);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(test::FileExists(dir + "/s.png"));
}

TEST(RecordingTest, BadRecordingOptionsEndBeforeAnythingIsDrawn) {
  const std::vector<std::vector<std::string>> cases = {
      {"--record", "no/such/directory/r.gif"},      {"--record", "."},
      {"--record", "r.gif", "--record-fps", "0"},   {"--record", "r.gif", "--record-fps", "51"},
      {"--record", "r.gif", "--record-fps", "ten"}, {"--record"},
  };
  for (const std::vector<std::string>& options : cases) {
    SCOPED_TRACE(options.back());
    std::string dir = ScratchDir();
    std::vector<std::string> args = {"--headless", "--snapshot", "s.png", "--steps", "10"};
    args.insert(args.end(), options.begin(), options.end());
    test::RunResult run = RunGlimweft(args, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(test::FileExists(dir + "/s.png"));
    EXPECT_FALSE(test::FileExists(dir + "/r.gif"));
  }
}

}  // namespace
}  // namespace glw
