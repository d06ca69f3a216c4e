/*
 * Gives every card index an empty text; the steps do nothing.
 */
#include "cards/greeting_cards.h"

namespace glw {

std::string GreetingText(int /*index*/) {
  return "";
}
void ChooseGreeting() {}
void GreetingCardStep() {}
void ResetGreetingCards() {}

}  // namespace glw
