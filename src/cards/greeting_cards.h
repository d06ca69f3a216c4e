// Greeting cards: the holiday banners and sayings shown in a framed card
// that flies to a new place every two seconds (patterns 4 and 5).
#pragma once

#include <string>

namespace glw {

std::string GreetingText(int index);
void ChooseGreeting();
void GreetingCardStep();
void ResetGreetingCards();

}  // namespace glw
