/*
 * Builds small archives in memory with EncodeArchive, damages some of them with PatchU32, and
 * checks which entries ReadArchiveIndex hands back. The offsets rely on this layout: a 4-byte
 * index size, then records of 268 bytes with the name at 0, the data offset at 260 and the data
 * size at 264, then the data. The tests read through IndexOf, which serves the reader from the
 * byte vector.
 */
#include "script/archive_index.h"

#include <gtest/gtest.h>

#include "common/archive_writer.h"
#include "support/game_files.h"

namespace ruvo {
namespace {

using testing::BytesOf;
using testing::FileBytes;
using testing::PatchU32;
using tools::EncodeArchive;

std::optional<std::vector<ArchiveEntry>> IndexOf(const FileBytes& file) {
  return ReadArchiveIndex(
      file.size(), [&](std::uint64_t offset, std::size_t size) -> std::optional<platform::Bytes> {
        // Compares size with the room left behind offset instead of adding the two, so a huge
        // request cannot wrap around and pass.
        if (offset > file.size() || size > file.size() - offset) return std::nullopt;
        return platform::Bytes(file.begin() + offset, file.begin() + offset + size);
      });
}

std::vector<std::string> NamesOf(const std::vector<ArchiveEntry>& entries) {
  std::vector<std::string> names;
  for (const ArchiveEntry& entry : entries) names.push_back(entry.name);
  return names;
}

TEST(ReadArchiveIndex, GivesAbsoluteOffsetsBehindTheIndex) {
  const FileBytes file = EncodeArchive({{"a.cg", BytesOf("AAA")}, {"b.cg", BytesOf("BB")}});
  const auto entries = IndexOf(file);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].name, "a.cg");
  // The size field and two records take 4 + 536 bytes, so the data starts at 540, and b.cg follows
  // the 3 bytes of a.cg at 543.
  EXPECT_EQ((*entries)[0].offset, 4u + 2 * 268);
  EXPECT_EQ((*entries)[0].size, 3u);
  EXPECT_EQ((*entries)[1].offset, 4u + 2 * 268 + 3);
  EXPECT_EQ((*entries)[1].size, 2u);
}

TEST(ReadArchiveIndex, RejectsAnIndexThatDoesNotFitTheFile) {
  const FileBytes whole = EncodeArchive({{"a.cg", BytesOf("AAA")}});
  FileBytes indexTooLong = whole;
  // The whole file's size is 4 too many for the index, because the size field itself comes first.
  PatchU32(indexTooLong, 0, static_cast<std::uint32_t>(whole.size()));
  FileBytes indexHuge = whole;
  PatchU32(indexHuge, 0, 0xFFFFFFFF);
  for (const FileBytes& file : {FileBytes{}, FileBytes{1, 0, 0}, indexTooLong, indexHuge}) {
    EXPECT_FALSE(IndexOf(file)) << file.size();
  }
}

TEST(ReadArchiveIndex, SkipsEntriesWhoseDataLeavesTheFile) {
  FileBytes file = EncodeArchive({{"good.cg", BytesOf("G")},
                                  {"past.cg", BytesOf("P")},
                                  {"long.cg", BytesOf("L")},
                                  {"wrap.cg", BytesOf("W")},
                                  {"empty.cg", {}}});
  const auto record = [](std::size_t i) { return 4 + i * 268; };
  PatchU32(file, record(1) + 260, 1000);        // offset past the end
  PatchU32(file, record(2) + 264, 1000);        // size past the end
  PatchU32(file, record(3) + 260, 0xFFFFFFF0);  // offset + size beyond 32 bits
  // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which would look like an end inside the file.
  PatchU32(file, record(3) + 264, 0x20);
  const auto entries = IndexOf(file);
  ASSERT_TRUE(entries);
  EXPECT_EQ(NamesOf(*entries), (std::vector<std::string>{"good.cg", "empty.cg"}));
}

TEST(ReadArchiveIndex, IgnoresAPartialRecordAndCutsUnterminatedNames) {
  const std::string longest(259, 'n');
  FileBytes file = EncodeArchive({{longest, BytesOf("X")}});
  file[4 + 259] = 'z';           // the name fills its whole field
  PatchU32(file, 0, 268 + 100);  // a remainder of 100 bytes behind the one record
  // The filler makes the file match the patched index size of 368, which holds one whole record,
  // and moves the data to 372.
  file.insert(file.begin() + 4 + 268, 100, 0xEE);
  const auto entries = IndexOf(file);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].name, longest + "z");
  EXPECT_EQ((*entries)[0].offset, 4u + 268 + 100);
}

}  // namespace
}  // namespace ruvo
