#include "script/variables.h"

#include <cstring>
#include <vector>

#include "platform/codepage.h"

namespace ruvo {
namespace {

std::array<std::vector<std::int32_t>, 3> intArrays;
std::array<std::vector<StrCell>, 3> strArrays;

std::size_t IntSlot(VarArray array) { return static_cast<std::size_t>(array); }
std::size_t StrSlot(VarArray array) { return static_cast<std::size_t>(array) - 3; }

}  // namespace

std::string_view VarArrayName(VarArray array) {
  static constexpr std::array<std::string_view, 6> kNames = {"DI", "DG", "DT", "SI", "SG", "ST"};
  return kNames[static_cast<std::size_t>(array)];
}

void AllocateVariableArrays(const VariableCounts& counts) {
  intArrays = {std::vector<std::int32_t>(counts.di), std::vector<std::int32_t>(counts.dg),
               std::vector<std::int32_t>(counts.dt)};
  strArrays = {std::vector<StrCell>(counts.si), std::vector<StrCell>(counts.sg),
               std::vector<StrCell>(counts.st)};
}

void FreeVariableArrays() {
  for (auto& cells : intArrays) std::vector<std::int32_t>().swap(cells);
  for (auto& cells : strArrays) std::vector<StrCell>().swap(cells);
}

std::span<std::int32_t> IntCells(VarArray array) {
  if (IsStrArray(array)) return {};
  return intArrays[IntSlot(array)];
}

std::span<StrCell> StrCells(VarArray array) {
  if (!IsStrArray(array)) return {};
  return strArrays[StrSlot(array)];
}

std::size_t CellCount(VarArray array) {
  return IsStrArray(array) ? strArrays[StrSlot(array)].size() : intArrays[IntSlot(array)].size();
}

std::string_view CellText(const StrCell& cell) {
  return std::string_view(cell.data(), strnlen(cell.data(), cell.size()));
}

void SetCellText(StrCell& cell, std::string_view text) {
  platform::CopyToField(cell.data(), cell.size(), text);
}

}  // namespace ruvo
