/*
 * Puts a scenario file together from its parts. The label table and the key field are encoded
 * first, because the header in front of them holds offsets that depend on their sizes.
 * LabelTargetFieldOffsets repeats the table's layout by calculation, so a change to how
 * BuildScenarioFile writes a label must be made there too.
 */
#include "common/scenario_file_writer.h"

#include "base/project_keys.h"
#include "common/little_endian_writer.h"

namespace ruvo::tools {

void AppendScrambled(std::vector<std::uint8_t>& out, std::string_view text) {
  for (const char c : text) out.push_back(static_cast<std::uint8_t>(c) ^ keys::kStringKey);
  // A zero byte XOR-ed with the key is the key itself, so a zero byte inside the text would end it
  // early.
  out.push_back(keys::kStringKey);
}

std::vector<std::uint32_t> LabelTargetFieldOffsets(std::span<const ScenarioLabel> labels) {
  std::vector<std::uint32_t> offsets;
  std::uint32_t at = 0;
  for (const ScenarioLabel& label : labels) {
    // Names "ab" and "c" give offsets 3 and 9: two characters and a terminator, four target bytes,
    // then one character and a terminator.
    at += static_cast<std::uint32_t>(label.name.size() + 1);
    offsets.push_back(at);
    at += 4;
  }
  return offsets;
}

std::vector<std::uint8_t> EncodeKeyField(std::string_view keyCode, std::size_t gameIdLength) {
  std::vector<std::uint8_t> field;
  // Runs one step past the last character, so that the terminating zero is masked as well.
  for (std::size_t i = 0; i <= keyCode.size(); ++i) {
    const std::uint8_t b = i < keyCode.size()
                               ? keys::AdjustKeyCodeByte(static_cast<std::uint8_t>(keyCode[i]), i,
                                                         gameIdLength, keyCode.size())
                               : 0;
    field.push_back(b ^ keys::KeyFieldMask(i));
  }
  return field;
}

std::vector<std::uint8_t> BuildScenarioFile(const ScenarioParts& parts) {
  std::vector<std::uint8_t> labelTable;
  LittleEndianWriter labelWriter(labelTable);
  for (const ScenarioLabel& label : parts.labels) {
    AppendScrambled(labelTable, label.name);
    labelWriter.U32(label.target);
  }
  const std::vector<std::uint8_t> keyField = EncodeKeyField(parts.keyCode, parts.gameIdLength);
  // One label "ab" takes 7 bytes, so after the 20-byte header the key field starts at 27; a 3-byte
  // key code takes 4, so the code starts at 31.
  const auto keyFieldOffset = static_cast<std::uint32_t>(kScenarioHeaderSize + labelTable.size());
  const auto codeOffset = static_cast<std::uint32_t>(keyFieldOffset + keyField.size());

  std::vector<std::uint8_t> file;
  LittleEndianWriter out(file);
  out.U32(codeOffset);
  out.U32(parts.pageCount);
  out.U32(parts.choiceCount);
  out.U32(static_cast<std::uint32_t>(parts.labels.size()));
  out.U32(keyFieldOffset);
  out.Bytes(labelTable);
  out.Bytes(keyField);
  out.Bytes(parts.code);
  return file;
}

}  // namespace ruvo::tools
