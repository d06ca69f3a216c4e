// Reading an object's bytes as another type of the same size. Every
// compiler the program is built with (GCC, Clang, Emscripten's Clang) has
// the builtin behind std::bit_cast, but not every standard library has
// std::bit_cast itself, so the one helper calls the builtin.
#pragma once

#include <type_traits>

namespace glw {

template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To BitCast(const From& from) {
  return __builtin_bit_cast(To, from);
}

}  // namespace glw
