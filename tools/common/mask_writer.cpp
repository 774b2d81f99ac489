/*
 * Writes a grey plane as a mask file: the head first, then the values run-length coded.
 */
#include "common/mask_writer.h"

#include "common/little_endian_writer.h"
#include "common/run_length.h"
#include "common/stored_picture.h"

namespace ruvo::tools {

Bytes EncodeMsk0(const GreyPlane& mask, std::string_view where) {
  CheckStoredPictureSize(mask.width, mask.height, where);
  const auto magic = TextBytes("RUVOMSK00");
  Bytes file(magic.begin(), magic.end());
  LittleEndianWriter out(file);
  out.U8(0);  // not examined by the reader
  out.U16(static_cast<std::uint16_t>(mask.width));
  out.U16(static_cast<std::uint16_t>(mask.height));
  // BottomUpRows gives the stored row order; the element size 1 makes each grey value a run
  // element.
  AppendRuns(file, BottomUpRows(mask.values, mask.width), 1);
  return file;
}

}  // namespace ruvo::tools
