/*
 * Packs named blocks of bytes into one archive: an index of 268-byte entries, then the data back
 * to back in member order. The names are checked before the first byte is written. Two members of
 * 10 and 5 bytes give an index size of 536 and offsets 0 and 10.
 */
#include "common/archive_writer.h"

#include <set>

#include "common/little_endian_writer.h"
#include "platform/codepage.h"

namespace ruvo::tools {

Bytes EncodeArchive(const std::vector<ArchiveMember>& members) {
  constexpr std::size_t kNameSize = 260;
  constexpr std::size_t kEntrySize = 268;
  std::set<std::string> names;
  for (const ArchiveMember& member : members) {
    // At least one zero byte must remain in the name field, hence the limit of 259.
    if (member.name.empty() || member.name.size() >= kNameSize ||
        member.name.find('\0') != std::string::npos) {
      throw ToolError("\"" + platform::ToUtf8(member.name) +
                      "\": an entry name must be 1 to 259 bytes long");
    }
    if (!names.insert(member.name).second) {
      throw ToolError("\"" + platform::ToUtf8(member.name) +
                      "\": the archive already holds an entry of this name");
    }
  }
  Bytes archive;
  LittleEndianWriter out(archive);
  out.U32(static_cast<std::uint32_t>(members.size() * kEntrySize));
  std::uint64_t offset = 0;
  for (const ArchiveMember& member : members) {
    out.Bytes(TextBytes(member.name));
    for (std::size_t i = member.name.size(); i < kNameSize; ++i) out.U8(0);
    out.U32(static_cast<std::uint32_t>(offset));
    out.U32(static_cast<std::uint32_t>(member.data.size()));
    offset += member.data.size();
  }
  // The 64-bit sum is checked before anything is returned, since the casts above cut off larger
  // values.
  if (offset + archive.size() > 0xFFFFFFFFu) {
    throw ToolError("the files are too large for one archive");
  }
  for (const ArchiveMember& member : members) out.Bytes(member.data);
  return archive;
}

}  // namespace ruvo::tools
