/*
 * Holds the storage of the script's variables and reads and writes the text of string cells.
 * Allocate sizes the arrays and Free empties them; both invalidate spans and cell pointers taken
 * earlier, so their holders must drop them first.
 */
#include "script/variables.h"

#include <cstring>
#include <vector>

#include "platform/codepage.h"

namespace ruvo {
namespace {

std::size_t IntSlot(VarArray array) { return static_cast<std::size_t>(array); }
// SI has the enumerator value 3 and becomes slot 0, so the array must be a string one.
std::size_t StrSlot(VarArray array) { return static_cast<std::size_t>(array) - 3; }

}  // namespace

std::string_view VarArrayName(VarArray array) {
  static constexpr std::array<std::string_view, 6> kNames = {"DI", "DG", "DT", "SI", "SG", "ST"};
  return kNames[static_cast<std::size_t>(array)];
}

void Variables::Allocate(const VariableCounts& counts) {
  intArrays_ = {std::vector<std::int32_t>(counts.di), std::vector<std::int32_t>(counts.dg),
                std::vector<std::int32_t>(counts.dt)};
  strArrays_ = {std::vector<StrCell>(counts.si), std::vector<StrCell>(counts.sg),
                std::vector<StrCell>(counts.st)};
}

void Variables::Free() {
  // Swapping with an empty vector releases the memory; clear() would keep the capacity.
  for (auto& cells : intArrays_) std::vector<std::int32_t>().swap(cells);
  for (auto& cells : strArrays_) std::vector<StrCell>().swap(cells);
}

std::size_t Variables::CellCount(VarArray array) const {
  return IsStrArray(array) ? strArrays_[StrSlot(array)].size() : intArrays_[IntSlot(array)].size();
}

std::string_view CellText(const StrCell& cell) {
  return std::string_view(cell.data(), strnlen(cell.data(), cell.size()));
}

void SetCellText(StrCell& cell, std::string_view text) {
  platform::CopyToField(cell.data(), cell.size(), text);
}

}  // namespace ruvo
