// The message box and yes/no question: a "|"-separated message on a cleared,
// double-framed screen, then a wait for any key or a Y/N answer.
#pragma once

#include <string>
#include <string_view>

namespace glw {

// Mode 1 waits for any key (answer 1); mode 2 asks: answer 1 for Y, 2 for N.
void AskYesNo(std::string_view message, int mode, int& answer);
void MeasureLines(std::string_view text, char separator, int& count, int& widest);
void GetYesNo(std::string& answer);
void PressAnyKey();

}  // namespace glw
