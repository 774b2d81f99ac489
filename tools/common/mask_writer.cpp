#include "common/mask_writer.h"

#include "common/little_endian.h"
#include "common/run_length.h"
#include "common/stored_picture.h"

namespace ruvo::tools {

Bytes EncodeMsk0(const GreyPlane& mask, std::string_view where) {
  CheckStoredPictureSize(mask.width, mask.height, where);
  Bytes out;
  AppendChars(out, "RUVOMSK0");
  AppendChars(out, "0");
  out.push_back(0);  // not examined by the reader
  AppendU16(out, static_cast<std::uint16_t>(mask.width));
  AppendU16(out, static_cast<std::uint16_t>(mask.height));
  AppendRuns(out, BottomUpRows(mask.values, mask.width), 1);
  return out;
}

}  // namespace ruvo::tools
