// The six variable arrays of the script: DI, DG, DT (32-bit integers) and SI, SG, ST (250-byte
// strings in the game code page). DI and SI are kept by the local save, DG and SG by the global
// save, DT and ST are temporary. The counts come from the configuration.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ruvo {

enum class VarArray : std::uint8_t { DI, DG, DT, SI, SG, ST };

constexpr bool IsStrArray(VarArray array) { return array >= VarArray::SI; }
// "DI", "DG", ... as the trace and the error messages name them.
std::string_view VarArrayName(VarArray array);

// A string cell: at most 249 bytes and a terminator.
constexpr std::size_t kStrCellSize = 250;
using StrCell = std::array<char, kStrCellSize>;

struct VariableCounts {
  std::uint32_t di = 0, dg = 0, dt = 0, si = 0, sg = 0, st = 0;
};

class Variables {
 public:
  // Allocates the arrays with every integer 0 and every string empty (replacing any earlier ones).
  void Allocate(const VariableCounts& counts);
  void Free();

  // The cells of an integer array (DI, DG, DT) and of a string array (SI, SG, ST); empty for an
  // array of the other kind.
  std::span<std::int32_t> IntCells(VarArray array) {
    if (IsStrArray(array)) return {};
    return intArrays_[static_cast<std::size_t>(array)];
  }
  std::span<StrCell> StrCells(VarArray array) {
    if (!IsStrArray(array)) return {};
    return strArrays_[static_cast<std::size_t>(array) - 3];
  }
  std::size_t CellCount(VarArray array) const;

 private:
  std::array<std::vector<std::int32_t>, 3> intArrays_;
  std::array<std::vector<StrCell>, 3> strArrays_;
};

// The text of a cell up to its terminator (the whole cell when it has none).
std::string_view CellText(const StrCell& cell);
// Copies text into a cell, cut at a character boundary so that the terminator fits.
void SetCellText(StrCell& cell, std::string_view text);

}  // namespace ruvo
