// The change-select substitution: a script names one file and the ten-entry table picks which
// numbered variant of it is loaded.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ruvo {

constexpr std::size_t kChangeSelectEntries = 10;
// Written by the script thread, read by every thread that resolves a file name.
using ChangeSelectTable = std::array<std::atomic<std::uint8_t>, kChangeSelectEntries>;

// The first "change_", "Change_" or "CHANGE_" followed by at least one character, then up to nine
// digits d1..dn, gets "_" and the decimal values of table[d1]..table[dn] appended after the digits:
// bg_change_12.cg with entry 1 = 3 and entry 2 = 0 becomes bg_change_12_30.cg. A name without the
// word, or with ten or more digits after it, is returned unchanged.
std::string ApplyChangeSelect(std::string_view name, const ChangeSelectTable& table);

}  // namespace ruvo
