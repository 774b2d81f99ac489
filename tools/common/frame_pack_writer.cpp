/*
 * Lays out a frame pack in two passes over the frames, first the table with running offsets, then
 * the picture files in the same order.
 */
#include "common/frame_pack_writer.h"

#include <string>

#include "common/little_endian_writer.h"

namespace ruvo::tools {

Bytes EncodeFramePack(const std::vector<PackFrame>& frames, std::uint32_t loopFrame) {
  if (frames.empty()) throw ToolError("a frame pack needs at least one frame");
  if (loopFrame >= frames.size()) {
    throw ToolError("the loop frame " + std::to_string(loopFrame) +
                    " is not below the frame count " + std::to_string(frames.size()));
  }
  constexpr std::uint32_t kEntrySize = 12;
  Bytes pack;
  LittleEndianWriter out(pack);
  out.U32(static_cast<std::uint32_t>(frames.size()) * kEntrySize);
  out.U32(static_cast<std::uint32_t>(frames.size()));
  out.U32(loopFrame);
  // Offsets count from the end of the table: files of 100 and 50 bytes get offsets 0 and 100.
  std::uint64_t offset = 0;
  for (const PackFrame& frame : frames) {
    out.U32(static_cast<std::uint32_t>(offset));
    out.U32(static_cast<std::uint32_t>(frame.file.size()));
    out.U32(frame.durationMs);
    offset += frame.file.size();
  }
  // The 64-bit sum shows an overflow that the 32-bit fields above have already cut off; throwing
  // here drops the pack.
  if (offset > 0xFFFFFFFFu) throw ToolError("the frames are too large for one frame pack");
  for (const PackFrame& frame : frames) out.Bytes(frame.file);
  return pack;
}

}  // namespace ruvo::tools
