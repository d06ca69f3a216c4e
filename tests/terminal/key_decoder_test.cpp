/*
 * Feeds byte strings to DecodeKeys and compares the keys it appends and the number of bytes it
 * reports as used. The time since the last byte decides what happens to an unfinished sequence:
 * below kLoneEscMicros it is left for a later call, and from there on it is settled as typed keys
 * or dropped. Most tests spell out their expected keys, which are compared as text through
 * Describe; the last one checks general rules on generated bytes.
 */
#include "hosts/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace glw::hosts::terminal {
namespace {

constexpr int64_t kQuiet = kLoneEscMicros;  // the terminal has gone quiet
constexpr int64_t kBusy = 0;                // a byte has only just come

// Writes a character key as its decimal code and an extended key as 0: and its scan code, so Esc
// followed by Up becomes "27 0:72". Comparing such strings makes a failure readable.
std::string Describe(const std::vector<machine::KeyText>& keys) {
  std::string text;
  for (const machine::KeyText& k : keys) {
    if (!text.empty()) text += ' ';
    text += k.length == 2 ? "0:" + std::to_string(k.bytes[1]) : std::to_string(k.bytes[0]);
  }
  return text;
}

// Treats the terminal as quiet unless told otherwise, so no bytes may be left over; a remainder is
// reported as a failure, and the keys are returned all the same.
std::vector<machine::KeyText> Decode(std::string_view bytes, int64_t quiet_micros = kQuiet,
                                     const std::vector<KeySequence>& named = {}) {
  std::vector<machine::KeyText> keys;
  size_t used = DecodeKeys(bytes, quiet_micros, named, keys);
  EXPECT_EQ(used, bytes.size()) << "bytes left undecoded";
  return keys;
}

machine::KeyText X(uint8_t scan_code) {
  return machine::KeyText::Extended(scan_code);
}
machine::KeyText C(uint8_t code) {
  return machine::KeyText::Char(code);
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<machine::KeyText> keys;
};

TEST(KeyDecoderTest, TableOfSequences) {
  // Keys held with Ctrl or Shift are expected to give the plain key's scan code: Ctrl-Up and Up
  // are both 72. Where a letter or digit that is also a hex digit follows \x1b, the literal is
  // split, as the escape would otherwise swallow it. The NUL byte needs a sized string, because a
  // literal would end at it.
  const std::vector<Case> cases = {
      {"letter", "q", {C('q')}},
      {"capital", "Q", {C('Q')}},
      {"Enter", "\r", {C(13)}},
      {"Tab", "\t", {C(9)}},
      {"Backspace as DEL", "\x7f", {C(8)}},
      {"Backspace as BS", "\b", {C(8)}},
      {"Ctrl-C is a key", "\x03", {C(3)}},
      {"two keys in order", "ab", {C('a'), C('b')}},
      {"xterm Up", "\x1b[A", {X(72)}},
      {"xterm Down", "\x1b[B", {X(80)}},
      {"xterm Right", "\x1b[C", {X(77)}},
      {"xterm Left", "\x1b[D", {X(75)}},
      {"application Up", "\x1bOA", {X(72)}},
      {"application Left", "\x1bOD", {X(75)}},
      {"xterm Home", "\x1b[H", {X(71)}},
      {"xterm End", "\x1b[F", {X(79)}},
      {"application Home", "\x1bOH", {X(71)}},
      {"application End", "\x1bOF", {X(79)}},
      {"VT220 Home", "\x1b[1~", {X(71)}},
      {"VT220 End", "\x1b[4~", {X(79)}},
      {"rxvt Home", "\x1b[7~", {X(71)}},
      {"rxvt End", "\x1b[8~", {X(79)}},
      {"Insert", "\x1b[2~", {X(82)}},
      {"Delete", "\x1b[3~", {X(83)}},
      {"PgUp", "\x1b[5~", {X(73)}},
      {"PgDn", "\x1b[6~", {X(81)}},
      {"F1 xterm", "\x1bOP", {X(59)}},
      {"F2 xterm", "\x1bOQ", {X(60)}},
      {"F3 xterm", "\x1bOR", {X(61)}},
      {"F4 xterm", "\x1bOS", {X(62)}},
      {"F1 VT220", "\x1b[11~", {X(59)}},
      {"F4 VT220", "\x1b[14~", {X(62)}},
      {"F5", "\x1b[15~", {X(63)}},
      {"F6", "\x1b[17~", {X(64)}},
      {"F7", "\x1b[18~", {X(65)}},
      {"F8", "\x1b[19~", {X(66)}},
      {"F9", "\x1b[20~", {X(67)}},
      {"F10", "\x1b[21~", {X(68)}},
      {"F1 Linux console", "\x1b[[A", {X(59)}},
      {"F5 Linux console", "\x1b[[E", {X(63)}},
      {"Ctrl-Up xterm", "\x1b[1;5A", {X(72)}},
      {"Shift-F1 xterm", "\x1b[1;2P", {X(59)}},
      {"Ctrl-PgUp xterm", "\x1b[5;5~", {X(73)}},
      {"Ctrl-PgUp rxvt", "\x1b[5^", {X(73)}},
      {"Shift-Insert rxvt", "\x1b[2$", {X(82)}},
      {"Shift-Up rxvt", "\x1b[a", {X(72)}},
      {"Ctrl-Down rxvt", "\x1bOb", {X(80)}},
      {"Shift-Tab", "\x1b[Z", {X(15)}},
      {"keypad Enter", "\x1bOM", {C(13)}},
      {"keypad 7", "\x1bOw", {C('7')}},
      {"keypad minus", "\x1bOm", {C('-')}},
      {"Alt-T", "\x1bt", {X(20)}},
      {"Alt-Shift-T", "\x1bT", {X(20)}},
      {"Alt-Q", "\x1bq", {X(16)}},
      {"Alt-A",
       "\x1b"
       "a",
       {X(30)}},
      {"Alt-M", "\x1bm", {X(50)}},
      {"Alt-Z", "\x1bz", {X(44)}},
      {"Esc then an arrow", "\x1b\x1b[A", {C(27), X(72)}},
      {"Esc then a digit",
       "\x1b"
       "5",
       {C(27), C('5')}},
      {"keys around a sequence", "a\x1b[Bz", {C('a'), X(80), C('z')}},
      {"unknown sequence dropped", "\x1b[99~x", {C('x')}},
      {"mouse report dropped", "\x1b[<0;10;5Mx", {C('x')}},
      {"broken-off sequence dropped", "\x1b[12\rx", {C(13), C('x')}},
      {"UTF-8 e acute", "\xc3\xa9", {C(130)}},
      {"UTF-8 u umlaut", "\xc3\xbc", {C(129)}},
      {"UTF-8 light shade", "\xe2\x96\x91", {C(176)}},
      {"UTF-8 full block", "\xe2\x96\x88", {C(219)}},
      {"UTF-8 smiling face", "\xe2\x98\xba", {C(1)}},
      {"UTF-8 no-break space", "\xc2\xa0", {C(255)}},
      {"UTF-8 outside the code page", "\xe2\x82\xacx", {C('x')}},
      {"UTF-8 overlong form", "\xc0\xafx", {C('x')}},
      {"stray continuation byte", "\x80x", {C('x')}},
      {"Ctrl-@", std::string(1, '\0'), {X(3)}},
  };
  for (const Case& c : cases) {
    std::vector<machine::KeyText> keys = Decode(c.bytes);
    EXPECT_EQ(Describe(keys), Describe(c.keys)) << c.name;
  }
}

// With no quiet time at all, a complete sequence must still come out at once, as exactly one key.
TEST(KeyDecoderTest, CompleteSequencesNeedNoWait) {
  for (std::string bytes : {"\x1b[A", "\x1bOP", "\x1b[21~", "\x1bt", "\xc3\xa9"}) {
    EXPECT_EQ(Decode(bytes, kBusy).size(), 1u) << Describe(Decode(bytes));
  }
}

TEST(KeyDecoderTest, LoneEscWaitsUntilTheThreshold) {
  std::vector<machine::KeyText> keys;
  // The threshold itself counts as quiet: one microsecond less keeps the Esc waiting with no bytes
  // used, and the exact value turns it into key 27.
  EXPECT_EQ(DecodeKeys("\x1b", kLoneEscMicros - 1, {}, keys), 0u);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(DecodeKeys("\x1b", kLoneEscMicros, {}, keys), 1u);
  EXPECT_EQ(Describe(keys), "27");
}

TEST(KeyDecoderTest, StartOfASequenceWaitsThenCountsAsTyped) {
  std::vector<machine::KeyText> keys;
  // Only the x is used (code 120); the unfinished Esc [ stays with the caller, who must pass it
  // again together with what follows.
  EXPECT_EQ(DecodeKeys("x\x1b[", kLoneEscMicros - 1, {}, keys), 1u);
  EXPECT_EQ(Describe(keys), "120");
  keys.clear();
  // Once quiet, the two bytes become two keys, Esc (27) and the bracket (91), unlike Esc O below,
  // which becomes the single key Alt-O (24).
  EXPECT_EQ(DecodeKeys("\x1b[", kLoneEscMicros, {}, keys), 2u);
  EXPECT_EQ(Describe(keys), "27 91");
  keys.clear();
  // Esc O is how SS3 keys begin, and also Alt-O.
  EXPECT_EQ(DecodeKeys("\x1bO", kLoneEscMicros - 1, {}, keys), 0u);
  EXPECT_EQ(DecodeKeys("\x1bO", kLoneEscMicros, {}, keys), 2u);
  EXPECT_EQ(Describe(keys), "0:24");
}

TEST(KeyDecoderTest, SplitUtf8CharacterWaitsThenIsDropped) {
  std::vector<machine::KeyText> keys;
  // Two bytes of a three-byte character are held back while the a before them is delivered.
  EXPECT_EQ(DecodeKeys("a\xe2\x96", kLoneEscMicros - 1, {}, keys), 1u);
  // After the wait the two bytes count as used but give no key. The vector is not cleared in
  // between, so the 97 is still the a from the first call.
  EXPECT_EQ(DecodeKeys("\xe2\x96", kLoneEscMicros, {}, keys), 2u);
  EXPECT_EQ(Describe(keys), "97");
}

TEST(KeyDecoderTest, TerminalNamedSequencesComeFirst) {
  // The first sequence is also a built-in one, keypad 7 in the table above, so getting 68 shows
  // that the named meaning wins. The second is known only by name.
  const std::vector<KeySequence> named = {{"\x1bOw", X(68)}, {"\x1b!h", X(71)}};
  EXPECT_EQ(Describe(Decode("\x1bOw", kBusy, named)), "0:68");
  std::vector<machine::KeyText> keys;
  EXPECT_EQ(DecodeKeys("\x1b!", kBusy, named, keys), 0u) << "a named prefix waits";
  EXPECT_EQ(DecodeKeys("\x1b!h", kBusy, named, keys), 3u);
  EXPECT_EQ(Describe(keys), "0:71");
}

// Any bytes at all: nothing is lost or read beyond the end, a quiet
// terminal leaves nothing pending, and what waits is the start of a key.
TEST(KeyDecoderTest, ArbitraryBytesAreAlwaysConsumed) {
  // A fixed start makes every run produce the same bytes, so a failure can be repeated. The
  // arithmetic is unsigned and wraps without undefined behaviour.
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1103515245 + 12345;
    return static_cast<uint8_t>(state >> 16);
  };
  // Made of bytes that begin, continue or end sequences and UTF-8 characters, so that random picks
  // often form whole or broken keys.
  const char alphabet[] = "\x1b[O;0123456789~^$@ABCDHFPQRSZabcdmwx\xc3\xa9\xe2\x96\x91\x80\xff";
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    int length = next() % 12;
    for (int i = 0; i < length; ++i) {
      uint8_t pick = next();
      // 200 of the 256 values pick from the alphabet, and the rest take a further byte of any
      // value. The - 1 leaves out the literal's closing NUL.
      bytes += pick < 200 ? alphabet[pick % (sizeof alphabet - 1)] : static_cast<char>(next());
    }
    std::vector<machine::KeyText> keys;
    ASSERT_EQ(DecodeKeys(bytes, kLoneEscMicros, {}, keys), bytes.size());
    for (const machine::KeyText& k : keys) ASSERT_TRUE(k.length == 1 || k.length == 2);
    keys.clear();
    size_t used = DecodeKeys(bytes, kBusy, {}, keys);
    ASSERT_LE(used, bytes.size());
    // Even with more bytes expected, only an Esc sequence or a UTF-8 character may wait; a
    // leftover that starts with a plain byte would be a key held back for no reason.
    if (used < bytes.size()) {
      uint8_t first = static_cast<uint8_t>(bytes[used]);
      ASSERT_TRUE(first == 0x1b || first >= 0x80);
    }
  }
}

}  // namespace
}  // namespace glw::hosts::terminal
