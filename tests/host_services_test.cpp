// The services every host shares: the pace period's rounding, the bounded
// key queue, the PC keyboard table, the UTF-8 codec, the quit signals and
// the tick arithmetic on a monotonic clock's large values.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "hosts/headless/headless_host.h"
#include "hosts/services/host_clock.h"
#include "hosts/services/key_queue.h"
#include "hosts/services/pc_keyboard.h"
#include "hosts/services/quit_signals.h"
#include "hosts/services/utf8.h"
#include "machine/clock.h"

namespace glw::hosts::headless {
namespace {

// Checks the services under the hosts by calling them directly, with tables of inputs where a rule
// has many edges. Keys pass through a bounded queue twice: straight in and out, then from a parsed
// script through a headless host that is polled until empty. The quit signal test needs a process
// that may die, so it forks a child per signal and learns the outcome from the wait status and
// from a pipe whose write end sits in a global.
TEST(HostServicesTest, PacePeriodRoundsHalvesToEven) {
  struct Case {
    int pace;
    int64_t micros;
  };
  // The period is 1,000,000 / pace in whole microseconds, an exact half going to the even
  // neighbour: 128 gives 7812.5 and so 7812, while 6 gives 166,666.67 and so 166,667. Pace 666,667
  // falls just under 1.5 and gives 1.
  const Case cases[] = {
      {250, 4000}, {1, 1'000'000}, {3, 333'333}, {6, 166'667}, {7, 142'857},
      {128, 7812}, {640, 1562},    {16'000, 62}, {80'000, 12}, {400'000, 2},
      {3200, 312}, {1'000'000, 1}, {666'667, 1}, {0, 0},  // "max": no pacing
  };
  for (const Case& c : cases) EXPECT_EQ(PacePeriodMicros(c.pace), c.micros) << c.pace;
}

TEST(HostServicesTest, FullKeyQueueDropsTheNewKeyAndKeepsTheOrder) {
  KeyQueue queue;
  for (size_t i = 0; i < kKeyQueueLimit; ++i) {
    EXPECT_TRUE(queue.Push(machine::KeyText::Char(static_cast<uint8_t>('A' + i % 26))));
  }
  // This key equals none of the letters, so the loop below would notice if it had pushed an old
  // one out.
  EXPECT_FALSE(queue.Push(machine::KeyText::Extended(scan::kF1)));
  machine::KeyText key;
  for (size_t i = 0; i < kKeyQueueLimit; ++i) {
    ASSERT_TRUE(queue.Pop(key));
    EXPECT_EQ(key, machine::KeyText::Char(static_cast<uint8_t>('A' + i % 26))) << i;
  }
  EXPECT_FALSE(queue.Pop(key));
  // Room again after taking: the ring wraps.
  EXPECT_TRUE(queue.Push(machine::KeyText::Char('z')));
  ASSERT_TRUE(queue.Pop(key));
  EXPECT_EQ(key, machine::KeyText::Char('z'));
}

// The scripted keyboard's typist waits for room instead: a long script
// typed at once arrives whole and in order.
TEST(HostServicesTest, HeadlessScriptLosesNoKeyToTheBoundedQueue) {
  HeadlessOptions options;
  std::string script;
  // Spaces separate the keys of a script. Eight more than the queue holds forces the typist to
  // wait for room.
  for (size_t i = 0; i < kKeyQueueLimit + 8; ++i) script += std::string(1, 'a' + i % 26) + " ";
  std::string error;
  ASSERT_TRUE(ParseKeyScript(script, options.key_script, error)) << error;
  HeadlessHost host(options);
  machine::KeyText key;
  for (size_t i = 0; i < kKeyQueueLimit + 8; ++i) {
    ASSERT_TRUE(host.PollKeyText(key)) << i;
    EXPECT_EQ(key, machine::KeyText::Char(static_cast<uint8_t>('a' + i % 26))) << i;
  }
  // Nothing is left over, so no key was typed twice.
  EXPECT_FALSE(host.PollKeyText(key));
}

TEST(HostServicesTest, KeyboardRowsGiveScanCodesBothWays) {
  const std::string rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  // Codes rise by one along a row, so the first is enough: Q is 16 and P, nine keys on, is 25. The
  // digit row ends with 0, which gets 11.
  const int first[] = {2, 16, 30, 44};
  for (int r = 0; r < 4; ++r) {
    for (size_t i = 0; i < rows[r].size(); ++i) {
      const char key = rows[r][i];
      const int code = first[r] + static_cast<int>(i);
      EXPECT_EQ(KeyOfScanCode(code), key) << code;
      if (r == 0) {
        EXPECT_EQ(DigitScanCode(key), code) << key;
        EXPECT_EQ(LetterScanCode(key), 0) << key;
      } else {
        EXPECT_EQ(LetterScanCode(key), code) << key;
        EXPECT_EQ(LetterScanCode(static_cast<char>(key - 'A' + 'a')), code) << key;
      }
    }
  }
  // Codes 1 and 59 belong to Esc and F1, which stand for no character here.
  EXPECT_EQ(KeyOfScanCode(1), 0);
  EXPECT_EQ(KeyOfScanCode(59), 0);
  EXPECT_EQ(AltDigitScanCode('1'), 120);
  EXPECT_EQ(AltDigitScanCode('9'), 128);
  // Zero follows nine, as on the keyboard, so the digits fill 120 to 129.
  EXPECT_EQ(AltDigitScanCode('0'), 129);
  EXPECT_EQ(AltDigitScanCode('a'), 0);
}

TEST(HostServicesTest, KeyNamesInAnyCase) {
  EXPECT_EQ(KeyOfName("Esc"), machine::KeyText::Char(27));
  EXPECT_EQ(KeyOfName("esc"), machine::KeyText::Char(27));
  EXPECT_EQ(KeyOfName("F10"), machine::KeyText::Extended(68));
  EXPECT_EQ(KeyOfName("pagedown"), machine::KeyText::Extended(81));
  // Alt with a letter carries the letter's scan code: T is the fifth key of the row that starts at
  // 16, so 20, and M the seventh of the row that starts at 44, so 50.
  EXPECT_EQ(KeyOfName("Alt-T"), machine::KeyText::Extended(20));
  EXPECT_EQ(KeyOfName("alt-m"), machine::KeyText::Extended(50));
  EXPECT_FALSE(KeyOfName("Alt-1"));
  EXPECT_FALSE(KeyOfName("F11"));
  EXPECT_FALSE(KeyOfName("Escape"));
}

TEST(HostServicesTest, Utf8DecodesAndRejectsWhatNoEncoderWrites) {
  using Kind = Utf8Char::Kind;
  struct Case {
    std::string bytes;
    Kind kind;
    size_t length;
    char32_t code_point;
  };
  // The length says how many bytes the result covers: a valid character leaves what follows alone
  // (the x after C3 A9), an incomplete one spans the bytes so far, an invalid one the bytes given
  // up. The last two literals are split because the hex escape would otherwise take the A as
  // another digit.
  const Case cases[] = {
      {"A", Kind::kChar, 1, U'A'},
      {"\xC3\xA9x", Kind::kChar, 2, U'\u00E9'},
      {"\xE2\x96\x88", Kind::kChar, 3, U'\u2588'},
      {"\xF0\x9F\x98\x80", Kind::kChar, 4, U'\U0001F600'},
      {"\xE2\x96", Kind::kIncomplete, 2, 0},
      {"\xF0", Kind::kIncomplete, 1, 0},
      {"\x80", Kind::kInvalid, 1, 0},              // a continuation byte alone
      {"\xC1\x81", Kind::kInvalid, 1, 0},          // an overlong lead
      {"\xE0\x80\x80", Kind::kInvalid, 3, 0},      // overlong
      {"\xED\xA0\x80", Kind::kInvalid, 3, 0},      // a surrogate
      {"\xF4\x90\x80\x80", Kind::kInvalid, 4, 0},  // past U+10FFFF
      {"\xE2"
       "A",
       Kind::kInvalid, 1, 0},  // broken off: the A survives
      {"\xE2\x96"
       "A",
       Kind::kInvalid, 2, 0},
  };
  for (const Case& c : cases) {
    Utf8Char got = DecodeUtf8(c.bytes);
    EXPECT_EQ(got.kind, c.kind) << c.bytes;
    EXPECT_EQ(got.length, c.length) << c.bytes;
    // For the other kinds the code point column is filler and is not compared.
    if (c.kind == Kind::kChar) {
      EXPECT_EQ(got.code_point, c.code_point) << c.bytes;
    }
  }
  for (char32_t cp : {U'A', U'\u00E9', U'\u2588', U'\uFFFD'}) {
    std::string out;
    AppendUtf8(out, cp);
    Utf8Char back = DecodeUtf8(out);
    EXPECT_EQ(back.kind, Kind::kChar);
    EXPECT_EQ(back.length, out.size());
    EXPECT_EQ(back.code_point, cp);
  }
}

// Each case runs in a child, which the signals may end.
int RunInChild(void (*body)()) {
  pid_t child = ::fork();
  if (child == 0) {
    rlimit no_core{0, 0};  // SIGQUIT would leave a core file
    ::setrlimit(RLIMIT_CORE, &no_core);
    // The _exit after it skips the exit handlers and stream buffers copied from the test runner,
    // which would otherwise run or print twice.
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// Set before the fork, so the child inherits the value; a global because the lambda that writes
// the last words captures nothing.
int g_last_words_fd = -1;

TEST(HostServicesTest, FirstQuitSignalAsksSecondEndsAfterTheLastWords) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    int words[2];
    ASSERT_EQ(::pipe(words), 0);
    g_last_words_fd = words[1];
    // Static because RunInChild takes a plain function pointer, to which a capturing lambda would
    // not convert.
    static int s_signal;
    s_signal = signal_number;
    int status = RunInChild([] {
      InstallQuitSignals();
      SetQuitSignalLastWords([] { [[maybe_unused]] ssize_t n = ::write(g_last_words_fd, "w", 1); });
      std::raise(s_signal);
      pollfd ready{QuitSignalFd(), POLLIN, 0};
      // The first signal must set the flag and make the descriptor readable, and the zero timeout
      // keeps poll from waiting. Exit codes 10 and 11 are normal ends, so the WIFSIGNALED check
      // fails and the printed status tells them apart.
      if (!QuitSignalArrived() || ::poll(&ready, 1, 0) != 1) ::_exit(10);  // still running
      std::raise(s_signal);
      ::_exit(11);  // the second signal should have ended the process
    });
    ::close(words[1]);
    char said = 0;
    // The parent has closed its write end and the child is gone, so a child that wrote nothing
    // gives end of file here instead of blocking.
    EXPECT_EQ(::read(words[0], &said, 1), 1) << signal_number;
    ::close(words[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << signal_number << " status " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
  }
}

TEST(HostServicesTest, TickArithmeticHoldsForLargeClockValues) {
  // A monotonic clock after about a year: the products overflow 64 bits.
  const int64_t from = int64_t{365} * 86'400 * 1'000'000 + 123'456;
  // The first tick strictly after the given time: its boundary lies later, and the boundary of the
  // tick before it does not.
  const int64_t first = machine::NextTickAfter(from);
  const int64_t boundary = machine::TickBoundaryMicros(first);
  EXPECT_GT(boundary, from);
  EXPECT_LE(machine::TickBoundaryMicros(first - 1), from);
  // Boundaries are whole microseconds, so the distance between two may miss the exact span by up
  // to one.
  const double eighteen_ticks = 18.0 * machine::kTickNumerator / machine::kTickDenominator;
  EXPECT_NEAR(static_cast<double>(machine::TickBoundaryMicros(first + 18) - boundary),
              eighteen_ticks, 1.0);
}

}  // namespace
}  // namespace glw::hosts::headless
