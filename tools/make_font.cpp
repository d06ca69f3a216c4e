// Build-time tool: turns GNU Unifont's hex file into the program's 8 x 16
// code page 437 font table (a C++ source file with 256 glyphs of 16 rows).
// Wide (16-pixel) Unifont glyphs are narrowed by joining column pairs.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "machine/cp437.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: glw_make_font unifont.hex out.cpp\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "glw_make_font: cannot read %s\n", argv[1]);
    return 1;
  }
  std::map<char32_t, std::string> hex_by_code_point;
  std::string line;
  while (std::getline(in, line)) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    char32_t code_point = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    hex_by_code_point[code_point] = line.substr(colon + 1);
  }
  std::ostringstream out;
  out << "// Generated from GNU Unifont by tools/make_font.cpp; do not edit.\n"
         "#include \"machine/font.h\"\n\nnamespace glw::machine {\n\n"
         "const uint8_t kFont8x16[256][16] = {\n";
  for (int code = 0; code < 256; ++code) {
    std::array<uint8_t, 16> rows{};
    char32_t code_point = glw::machine::Cp437ToUnicode(static_cast<uint8_t>(code));
    auto found = hex_by_code_point.find(code_point);
    if (code != 0 && code != 255 && code_point != 0x20 && found != hex_by_code_point.end()) {
      const std::string& hex = found->second;
      bool wide = hex.size() == 64;
      for (int r = 0; r < 16; ++r) {
        if (wide) {
          unsigned bits = static_cast<unsigned>(std::stoul(hex.substr(r * 4, 4), nullptr, 16));
          uint8_t narrow = 0;
          for (int c = 0; c < 8; ++c) {
            if (bits & (0xC000u >> (2 * c))) narrow |= static_cast<uint8_t>(0x80u >> c);
          }
          rows[r] = narrow;
        } else if (hex.size() == 32) {
          rows[r] = static_cast<uint8_t>(std::stoul(hex.substr(r * 2, 2), nullptr, 16));
        }
      }
    }
    out << "    {";
    for (int r = 0; r < 16; ++r) out << (r ? "," : "") << static_cast<int>(rows[r]);
    out << "},\n";
  }
  out << "};\n\n}  // namespace glw::machine\n";
  std::ofstream file(argv[2]);
  file << out.str();
  return file ? 0 : 1;
}
