/*
 * Encodes small archives with EncodeArchive and reads the bytes back at fixed offsets. The layout
 * checked is a four-byte index size, 268 bytes of index for each member, then the data area, from
 * whose start the stored offsets count. Input the index cannot represent must end in a ToolError.
 */
#include "common/archive_writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tools/tool_test_support.h"

namespace ruvo::tools::test {
namespace {

TEST(ArchiveWriter, IndexEntriesPointIntoTheDataArea) {
  // A plain name, a code page 932 name without data, and 259 bytes, the longest name that leaves a
  // NUL in the 260-byte field.
  const std::vector<ArchiveMember> members{
      {"a.cg", {1, 2, 3}}, {"\x83\x65\x83\x58\x83\x67.ogg", {}}, {std::string(259, 'n'), {9, 8}}};
  const Bytes archive = EncodeArchive(members);
  const std::uint32_t indexSize = ReadLe(archive, 0, 4);
  ASSERT_EQ(indexSize, 3u * 268);
  const std::size_t dataStart = 4 + indexSize;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::size_t entry = 4 + 268 * i;
    const char* name = reinterpret_cast<const char*>(archive.data() + entry);
    EXPECT_EQ(std::string(name, strnlen(name, 260)), members[i].name);
    EXPECT_EQ(archive[entry + 259], 0) << "name field ends with a NUL";
    const std::uint32_t offset = ReadLe(archive, entry + 260, 4);
    const std::uint32_t size = ReadLe(archive, entry + 264, 4);
    ASSERT_LE(dataStart + offset + size, archive.size());
    EXPECT_EQ(
        Bytes(archive.begin() + dataStart + offset, archive.begin() + dataStart + offset + size),
        members[i].data);
  }
  // The members hold 3 + 0 + 2 bytes, so nothing may follow or pad them.
  EXPECT_EQ(archive.size(), dataStart + 5);
}

TEST(ArchiveWriter, EmptyArchiveHasAnEmptyIndex) {
  EXPECT_EQ(EncodeArchive({}), (Bytes{0, 0, 0, 0}));
}

TEST(ArchiveWriter, RefusesNamesTheIndexCannotHold) {
  const std::vector<std::vector<ArchiveMember>> cases{
      {{"", {}}},
      {{std::string(260, 'n'), {}}},
      {{"same.cg", {1}}, {"same.cg", {2}}},
  };
  for (const auto& members : cases) {
    EXPECT_THROW(EncodeArchive(members), ToolError) << members.back().name;
  }
}

}  // namespace
}  // namespace ruvo::tools::test
