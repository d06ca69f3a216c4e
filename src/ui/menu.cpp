#include "ui/menu.h"

#include "platform/clock.h"

namespace glw {

void ShowMenu(const std::string& /*title*/, const std::vector<std::string>& /*items*/,
              int /*count*/, int& result) {
  result = -1;  // menus arrive with the menus work
}

std::string TimeText() {
  std::string t = ClockTimeText().substr(0, 5);
  int h = (t[0] - '0') * 10 + (t[1] - '0');
  const char* suffix = h < 12 ? " am" : " pm";
  if (h == 0) {
    h = 12;
  } else if (h > 12) {
    h -= 12;
  }
  return (h < 10 ? " " : "") + std::to_string(h) + t.substr(2, 3) + suffix;
}

}  // namespace glw
