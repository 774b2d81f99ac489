/*
 * Finds the first change word in a file name and inserts the table's values for the digits that
 * follow it.
 */
#include "script/change_select.h"

namespace ruvo {

namespace {

constexpr std::size_t kWordLength = 7;
constexpr std::size_t kMaxDigits = 9;

bool IsChangeWord(std::string_view text) {
  return text == "change_" || text == "Change_" || text == "CHANGE_";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ApplyChangeSelect(std::string_view name, const ChangeSelectTable& table) {
  // The strict comparison demands a character after the word: "change_" alone is left as it is,
  // "change_7" is examined.
  for (std::size_t pos = 0; pos + kWordLength < name.size(); ++pos) {
    if (!IsChangeWord(name.substr(pos, kWordLength))) continue;
    const std::size_t digitsStart = pos + kWordLength;
    std::size_t digitsEnd = digitsStart;
    while (digitsEnd < name.size() && IsDigit(name[digitsEnd])) ++digitsEnd;
    if (digitsEnd - digitsStart > kMaxDigits) return std::string(name);

    std::string result(name.substr(0, digitsEnd));
    result += '_';
    // Values are joined in decimal without separators, so entries 12 and 3 give "123".
    for (std::size_t i = digitsStart; i < digitsEnd; ++i) {
      result += std::to_string(
          table[static_cast<std::size_t>(name[i] - '0')].load(std::memory_order_relaxed));
    }
    result += name.substr(digitsEnd);
    return result;
  }
  return std::string(name);
}

}  // namespace ruvo
