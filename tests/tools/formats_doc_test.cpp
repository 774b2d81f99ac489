// docs/formats.md lists every stored field of system.dat with the offset, size and kind the layouts
// give, so the written-down format cannot drift from the one the reader and the tool use.
#include <gtest/gtest.h>

#include <string>

#include "script/system_config.h"
#include "tools/tool_test_support.h"

namespace ruvo::tools::test {
namespace {

std::string KindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::U8:
      return "u8";
    case FieldKind::U16:
      return "u16";
    case FieldKind::I16:
      return "i16";
    case FieldKind::U32:
      return "u32";
    case FieldKind::I32:
      return "i32";
    case FieldKind::Text:
      return "text";
    case FieldKind::Bytes:
      return "bytes";
    case FieldKind::Color:
      return "colour";
  }
  return "";
}

// The table row of a field: "| 4244 + 28·i | 4 | `fontSlots[i].height` (i < 50) | i32 |".
std::string RowOf(const FieldSpec& spec) {
  std::string name(spec.name);
  std::string offset = std::to_string(spec.offset);
  std::string range;
  if (spec.count > 1) {
    const std::size_t dot = name.find('.');
    name = dot == std::string::npos ? name + "[i]" : name.substr(0, dot) + "[i]" + name.substr(dot);
    offset += " + " + std::to_string(spec.stride) + "·i";
    range = " (i < " + std::to_string(spec.count) + ")";
  }
  return "| " + offset + " | " + std::to_string(spec.size) + " | `" + name + "`" + range + " | " +
         KindName(spec.kind) + " |";
}

TEST(FormatsDoc, ListsEverySystemDatFieldAsTheLayoutsHaveIt) {
  const Bytes doc = ReadBytes(std::string(RUVO_SOURCE_DIR) + "/docs/formats.md");
  const std::string text(doc.begin(), doc.end());
  ASSERT_FALSE(text.empty());
  for (const auto fields : {std::span<const FieldSpec>(kSystemConfigFields),
                            std::span<const FieldSpec>(kMsgWndTemplateFields),
                            std::span<const FieldSpec>(kSelWndTemplateFields)}) {
    for (const FieldSpec& spec : fields) {
      EXPECT_NE(text.find(RowOf(spec)), std::string::npos) << RowOf(spec);
    }
  }
}

}  // namespace
}  // namespace ruvo::tools::test
