// Menus: the full-screen framed page of lettered items with its header,
// running clock, paging and blinking prompt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glw {

// Shows the menu and waits for a choice: result is the chosen item's
// position, or -1 for Esc. The cursor ends at row ScreenRows, column 1.
void ShowMenu(const std::string& title, const std::vector<std::string>& items, int count,
              int& result);
// Draws the page of items first to last and waits for a key (through
// ReadKey, so with its aliases), keeping the header clock running.
int16_t MenuScreen(const std::string& title, const std::string& prompt,
                   const std::vector<std::string>& items, int first, int last, bool has_prev,
                   bool has_next);
// The time of day on the 12-hour clock, 8 characters: "12:07 am", " 9:05 am".
std::string TimeText();

}  // namespace glw
