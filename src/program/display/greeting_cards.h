// Greeting cards: the holiday banners and sayings shown in a framed card
// that flies to a new place every two seconds (patterns 4 and 5).
#pragma once

#include <string>

namespace glw {

// The banner for 0 to 7, a saying other than the last one for 8, and the
// empty text for any other index.
std::string GreetingText(int index);
// Lets the user pick one of the eight banners; Esc keeps GreetingIndex.
void ChooseGreeting();
void GreetingCardStep();
void ResetGreetingCards();

}  // namespace glw
