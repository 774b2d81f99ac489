/*
 * Picks single header fields out of a local save on disk and can rewrite its comment. Field reads
 * go through ReadHead, which fetches the file only as far as the wanted field's end and requires a
 * matching identity. The thumbnail takes a second read, since its length stands in the head.
 * ShowPictureInObject is separate: it hands a picture to a display object under the draw lock.
 */
#include "script/save/save_header.h"

#include "graphics/image_loader.h"
#include "graphics/load_state.h"
#include "platform/codepage.h"
#include "script/engine.h"
#include "script/save/local_save.h"

namespace ruvo {
namespace {

using namespace local_save;

bool HasIdentity(const SystemConfig& config, std::span<const std::uint8_t> head) {
  if (head.size() < kIdentityOffset + kIdentitySize) return false;
  const auto* field = reinterpret_cast<const char*>(head.data() + kIdentityOffset);
  // strnlen stops at the field's end, so an identity that fills the field without a NUL still
  // compares correctly.
  return std::string_view(field, strnlen(field, kIdentitySize)) == SaveIdentity(config, 'l');
}

// The header up to `end` of a file of this game.
std::optional<platform::Bytes> ReadHead(const SystemConfig& config, const platform::Path& path,
                                        std::size_t end) {
  std::optional<platform::Bytes> head = platform::ReadFileStart(path, end);
  // A short read is refused here, so callers may index the head up to `end` without checking
  // again.
  if (!head || head->size() < end || !HasIdentity(config, *head)) return std::nullopt;
  return head;
}

std::optional<std::string> ReadTextField(const SystemConfig& config, const platform::Path& path,
                                         std::size_t offset, std::size_t size) {
  const auto head = ReadHead(config, path, offset + size);
  if (!head) return std::nullopt;
  return SaveReader(*head, offset).Text(size);
}

}  // namespace

std::optional<std::string> ReadSaveComment(const SystemConfig& config, const platform::Path& path) {
  return ReadTextField(config, path, kCommentOffset, kCommentSize);
}

std::optional<SaveTime> ReadSaveTime(const SystemConfig& config, const platform::Path& path) {
  const auto head = ReadHead(config, path, kTimeOffset + kTimeSize);
  if (!head) return std::nullopt;
  return LoadSaveTime(
      std::span<const std::uint8_t, kTimeSize>(head->data() + kTimeOffset, kTimeSize));
}

std::optional<std::string> ReadSaveSpeakerName(const SystemConfig& config,
                                               const platform::Path& path) {
  return ReadTextField(config, path, kSpeakerOffset, kSpeakerSize);
}

std::optional<std::string> ReadSaveText(const SystemConfig& config, const platform::Path& path) {
  return ReadTextField(config, path, kPageTextOffset, kPageTextSize);
}

bool WriteSaveComment(const SystemConfig& config, const platform::Path& path,
                      std::string_view comment) {
  // Asking for one byte over the limit tells an oversized file from one exactly at the limit;
  // otherwise a cut copy would replace the file.
  std::optional<platform::Bytes> file = platform::ReadFileStart(path, kMaxSaveFileSize + 1);
  if (!file || file->size() > kMaxSaveFileSize || file->size() < kCommentOffset + kCommentSize ||
      !HasIdentity(config, *file)) {
    return false;
  }
  SaveWriter field;
  field.Text(comment, kCommentSize);
  // Only the comment's bytes change in the buffer; the rest goes back to disk as it was read.
  std::ranges::copy(field.View(), file->begin() + kCommentOffset);
  return platform::WriteFileAtomically(path, *file);
}

bool ReadSaveThumbnail(const SystemConfig& config, const platform::Path& path,
                       ImageSurface& thumbnail) {
  // Released before the first check, so an early failure leaves no earlier picture behind.
  ReleaseSurface(thumbnail);
  const auto head = ReadHead(config, path, kThumbnailOffset);
  if (!head) return false;
  const std::uint32_t n = SaveReader(*head, kThumbnailSizeOffset).U32();
  if (n == 0) return false;
  const auto block = platform::ReadFileRange(path, kThumbnailOffset, n);
  return block && LoadCg00Block(thumbnail, *block);
}

void ShowPictureInObject(Engine& engine, int n, std::unique_ptr<ImageSurface> picture) {
  DisplayManager& m = engine.displayManager;
  CountedLockHold draw(m.drawLock);
  MarkObjectChanged(m, n);
  ObjState& s = SelectLoadState(m, m.objArray[n], true);
  // This check comes after the state is selected for loading, so a missing picture still leaves
  // the object emptied.
  if (!picture || !IsLoaded(*picture)) return;
  // The size must be taken before the move below, which leaves `picture` null.
  const int width = StoredWidth(*picture), height = StoredHeight(*picture);
  SetOwnedImage(s, std::move(picture));
  s.imageLink = kOwnChangedPicture;
  s.fileName = {};
  s.isFramePack = 0;
  ResetLoadedState(s, width, height, nullptr);
}

}  // namespace ruvo
