// The headless backend's event log: when RUVO_HEADLESS_LOG names a file, each event is appended to
// it as one UTF-8 line "MS EVENT", MS being the milliseconds since the process started. Lines are
// written whole as they happen, so the log can be read even after the process was killed.
#pragma once

#include <cstdint>
#include <string_view>

namespace ruvo::platform {

// Thread-safe; does nothing when RUVO_HEADLESS_LOG is unset or empty. Line breaks inside the event
// are written as "\n" so that every event stays one line.
void WriteHeadlessLog(std::string_view eventUtf8);

// The milliseconds since the process started: the time of the log lines and of the control file.
std::int64_t MsSinceProcessStart();

// Whether RUVO_PLATFORM asks for the headless backend.
bool IsHeadless();

}  // namespace ruvo::platform
