/*
 * Checks that the variable arrays are allocated zeroed and freed again, and that text too long for
 * a string cell is cut between characters.
 */
#include "script/variables.h"

#include <gtest/gtest.h>

#include <string>

namespace ruvo {
namespace {

// Asking for an array's cells as the wrong type gives an empty range, as StrCells does for DI.
TEST(Variables, AllocateGivesZeroedArraysOfTheConfiguredCounts) {
  Variables variables;
  variables.Allocate({3, 0, 2, 1, 2, 0});
  EXPECT_EQ(variables.IntCells(VarArray::DI).size(), 3u);
  EXPECT_EQ(variables.CellCount(VarArray::DG), 0u);
  EXPECT_EQ(variables.StrCells(VarArray::SG).size(), 2u);
  EXPECT_TRUE(variables.StrCells(VarArray::DI).empty());
  EXPECT_TRUE(variables.IntCells(VarArray::SI).empty());
  for (const std::int32_t v : variables.IntCells(VarArray::DT)) EXPECT_EQ(v, 0);
  EXPECT_EQ(CellText(variables.StrCells(VarArray::SI)[0]), "");
  variables.Free();
  EXPECT_EQ(variables.CellCount(VarArray::DI), 0u);
}

// 248 + 2 bytes exceed 249, so the whole character goes and 248 remain; single bytes fill all 249.
TEST(Variables, LongTextIsCutAtACharacterBoundary) {
  Variables variables;
  StrCell cell{};
  std::string text(248, 'a');
  text += "\x82\xA0";  // a double-byte character across the 249-byte limit
  SetCellText(cell, text);
  EXPECT_EQ(CellText(cell), std::string(248, 'a'));
  SetCellText(cell, std::string(400, 'b'));
  EXPECT_EQ(CellText(cell).size(), 249u);
}

}  // namespace
}  // namespace ruvo
