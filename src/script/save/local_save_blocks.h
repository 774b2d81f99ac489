// The blocks of the local save's body, in the file's order. Each block writes its part of the game
// state and reads it back into a staged copy that is checked against the file's length and the
// current configuration; only when every block of a file has been read is each staged copy applied.
// A feature whose state the save keeps adds its block here, in its place in the order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "script/save/save_bytes.h"

namespace ruvo {

struct ScriptVm;

// Stored record sizes of the body.
constexpr std::size_t kKeyStackNodeStoredSize = 38696;
constexpr std::size_t kButtonStateBlockStoredSize = 32;
constexpr std::size_t kButtonRecordStoredSize = 824;
constexpr std::size_t kBacklogEntryStoredSize = 20;
constexpr std::size_t kAudioChannelSaveRecordSize = 552;
constexpr std::size_t kObjSaveRecordSize = 9456;

// One block read from a file and checked, waiting to replace the running state.
class StagedBlock {
 public:
  virtual ~StagedBlock() = default;
  // Called in the body's order, on the script thread, with inputLock and drawLock held.
  virtual void Apply(ScriptVm& vm) = 0;
};

struct LocalSaveBlock {
  std::string_view name;
  // Appends the block's stored bytes; runs with inputLock and drawLock held. False when the state
  // cannot be stored whole (the save then fails).
  bool (*write)(ScriptVm& vm, SaveWriter& out);
  // Reads and checks the block without changing the state; null (and `in` failed) for a damaged
  // block.
  std::unique_ptr<StagedBlock> (*read)(ScriptVm& vm, SaveReader& in);
};

// Every block of the body, in the file's order.
std::span<const LocalSaveBlock> LocalSaveBlocks();

// The blocks of each owner (local_save_state.cpp, local_save_scene.cpp, local_save_processes.cpp).
bool WriteVariablesBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadVariablesBlock(ScriptVm& vm, SaveReader& in);
bool WriteInputFlagsBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadInputFlagsBlock(ScriptVm& vm, SaveReader& in);
bool WriteKeyTablesBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadKeyTablesBlock(ScriptVm& vm, SaveReader& in);
bool WriteChoicesBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadChoicesBlock(ScriptVm& vm, SaveReader& in);
bool WriteMessageWindowBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadMessageWindowBlock(ScriptVm& vm, SaveReader& in);
bool WriteBacklogBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadBacklogBlock(ScriptVm& vm, SaveReader& in);
bool WriteIndicatorsBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadIndicatorsBlock(ScriptVm& vm, SaveReader& in);
bool WriteAllCounterBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadAllCounterBlock(ScriptVm& vm, SaveReader& in);
bool WriteButtonsBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadButtonsBlock(ScriptVm& vm, SaveReader& in);
bool WriteCgBuffersBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadCgBuffersBlock(ScriptVm& vm, SaveReader& in);
bool WriteMasksBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadMasksBlock(ScriptVm& vm, SaveReader& in);
bool WriteObjectsBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadObjectsBlock(ScriptVm& vm, SaveReader& in);
bool WriteTextPicturesBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadTextPicturesBlock(ScriptVm& vm, SaveReader& in);
bool WriteAudioBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadAudioBlock(ScriptVm& vm, SaveReader& in);
bool WriteProcessesBlock(ScriptVm& vm, SaveWriter& out);
std::unique_ptr<StagedBlock> ReadProcessesBlock(ScriptVm& vm, SaveReader& in);

// A staged block made of a lambda-free value and its apply step: StagedValue<T>{value, Apply}.
template <class T>
class StagedValue final : public StagedBlock {
 public:
  using ApplyFn = void (*)(ScriptVm& vm, T& value);
  StagedValue(T value, ApplyFn apply) : value_(std::move(value)), apply_(apply) {}
  void Apply(ScriptVm& vm) override { apply_(vm, value_); }

 private:
  T value_;
  ApplyFn apply_;
};

// The staged block when the stream is still whole, else null.
template <class T>
std::unique_ptr<StagedBlock> Staged(SaveReader& in, T value,
                                    typename StagedValue<T>::ApplyFn apply) {
  if (!in.Ok()) return nullptr;
  return std::make_unique<StagedValue<T>>(std::move(value), apply);
}

}  // namespace ruvo
