// The CSV log files of the debug folder: "RUVo_Log1.csv" (current) and "RUVo_Log2.csv" (previous).
// Lines arrive in the game code page and are written as UTF-8; the caller gives their line ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files.h"

namespace ruvo {

inline constexpr const char* kCurrentLogName = "RUVo_Log1.csv";
inline constexpr const char* kPreviousLogName = "RUVo_Log2.csv";

class CsvLog {
 public:
  CsvLog() = default;
  CsvLog(const CsvLog&) = delete;
  CsvLog& operator=(const CsvLog&) = delete;
  ~CsvLog() { Close(); }

  // Deletes the previous log and creates the current one anew in `debugFolder`; false when it
  // cannot be created (the log stays closed).
  bool Create(const platform::Path& debugFolder);
  bool IsOpen() const { return fd_ >= 0; }
  void Append(std::string_view gameText);

  enum class Rotation {
    None,          // not above the limit
    Done,          // the current log became the previous one and starts empty
    CopyFailed,    // the current log is kept as it is, closed
    CreateFailed,  // the current log could not be created anew: closed
  };
  // When the current log is larger than `limit` bytes, rotates it.
  Rotation RotateWhenLarger(std::uint64_t limit);
  void Close();

 private:
  bool OpenNew();

  platform::Path folder_;
  int fd_ = -1;
};

}  // namespace ruvo
