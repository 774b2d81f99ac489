// The time a slot was saved, as the save files keep it: eight u16 fields (year, month, day of the
// week, day, hour, minute, second, milliseconds), local time.
#pragma once

#include <cstdint>

namespace ruvo {

struct SaveTime {
  std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
  std::uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
  bool operator==(const SaveTime&) const = default;
};

// The local time now.
SaveTime LocalTimeNow();

}  // namespace ruvo
