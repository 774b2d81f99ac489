// The text in a fixed character field of a stored record: up to its terminator, or the whole field
// when it has none.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace ruvo {

template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

template <std::size_t N>
std::string_view FieldText(const std::array<char, N>& field) {
  return std::string_view(field.data(), strnlen(field.data(), N));
}

}  // namespace ruvo
