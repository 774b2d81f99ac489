// The header of a local save file read by the menus without touching the game: the comment, the
// time, the speaker name, the page text and the thumbnail, and the comment written. Each reader
// checks the file's identity first and fails for a missing, foreign or short file.
#pragma once

#include <optional>
#include <string>

#include "graphics/image_surface.h"
#include "platform/files.h"
#include "script/save/save_time.h"

namespace ruvo {

struct Engine;
struct SystemConfig;

std::optional<std::string> ReadSaveComment(const SystemConfig& config, const platform::Path& path);
std::optional<SaveTime> ReadSaveTime(const SystemConfig& config, const platform::Path& path);
std::optional<std::string> ReadSaveSpeakerName(const SystemConfig& config,
                                               const platform::Path& path);
std::optional<std::string> ReadSaveText(const SystemConfig& config, const platform::Path& path);
// The comment field becomes the text (cut to 259 bytes at a character boundary) and zeros; the file
// is replaced whole.
bool WriteSaveComment(const SystemConfig& config, const platform::Path& path,
                      std::string_view comment);
// The thumbnail's packed block; false for an empty or damaged one.
bool ReadSaveThumbnail(const SystemConfig& config, const platform::Path& path,
                       ImageSurface& thumbnail);

// Shows `picture` in object n as a plain picture state: the state the next commit shows is emptied
// and takes it (without a picture it stays empty). Takes drawLock.
void ShowPictureInObject(Engine& engine, int n, std::unique_ptr<ImageSurface> picture);

}  // namespace ruvo
