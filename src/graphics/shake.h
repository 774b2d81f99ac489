// Shakes: the whole presented picture (the screen shake) or one object's destination rectangle
// (the object shake) moves along a schedule of points, each reached in its own time, and returns
// to rest at the end. A schedule is a list the script gives, or one generated from amplitudes and
// periods; a generated one is made step by step as the shake plays, so an endless one costs
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/effect_worker.h"

namespace ruvo {

// One point of a schedule: the offset from the rest position and the milliseconds to travel to it
// from the point before.
struct ShakeStep {
  std::uint32_t stepMs = 0;
  std::int32_t targetX = 0;
  std::int32_t targetY = 0;
  bool operator==(const ShakeStep&) const = default;
};

class ShakeSchedule {
 public:
  // The points as the script lists them.
  static ShakeSchedule FromList(std::vector<ShakeStep> steps);
  // x runs through a, -2a, 2a, -2a, ... with one change every `periodX` ms, y likewise with c and
  // `periodY`, for `totalMs` milliseconds (unsigned); a step at every change of either. A total
  // that is negative as a signed number never ends.
  static ShakeSchedule Generated(std::int32_t a, std::uint32_t periodX, std::int32_t c,
                                 std::uint32_t periodY, std::uint32_t totalMs);

  // The next point; none once the schedule is played.
  std::optional<ShakeStep> Next();
  bool Endless() const { return endless_; }

 private:
  struct Axis {
    std::int64_t amplitude = 0;  // 2a; 0: the axis does not move
    std::uint64_t period = 1;
    std::uint8_t phase = 0;
    std::int32_t value = 0;
    // Moves the value on by its phase.
    void Change();
  };

  std::vector<ShakeStep> list_;
  std::size_t nextInList_ = 0;
  bool generated_ = false;
  bool endless_ = false;
  Axis x_, y_;
  std::uint64_t totalMs_ = 0;
  std::uint64_t lastChangeMs_ = 0;
};

struct ShakePoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const ShakePoint&) const = default;
};

// A schedule played against the time since its start: each point is reached in its step's time on
// a straight line from the one before; a step whose point is where the shake stands (or whose time
// is 0) is passed at once. The path keeps the schedule's time: passing a point late does not delay
// the next.
class ShakePath {
 public:
  explicit ShakePath(ShakeSchedule schedule) : schedule_(std::move(schedule)) {}
  // Takes the first step.
  void Start();
  // The position `elapsedMs` after the start, passing every point reached by then.
  ShakePoint At(std::uint64_t elapsedMs);
  // Every point has been passed.
  bool Played() const { return !current_.has_value(); }
  bool Endless() const { return schedule_.Endless(); }

 private:
  ShakeSchedule schedule_;
  std::optional<ShakeStep> current_;
  ShakePoint from_;
  std::uint64_t stepStartMs_ = 0;
};

// ScreenShakeWorker: moves the picture offset and presents the last composed frame at it itself
// while no other effect of its process runs (the compositor's frames carry the offset otherwise).
// An endless shake is not counted as a running effect: no wait waits for it.
std::unique_ptr<EffectWorker> MakeScreenShakeWorker(DisplayManager& m, ShakeSchedule schedule);
// ObjShakeWorker on object `objNo` (one of the manager's objects): moves the destination rectangle
// of its back state when that holds a picture, else of its front, and ends at rest.
std::unique_ptr<EffectWorker> MakeObjShakeWorker(DisplayManager& m, int objNo,
                                                 ShakeSchedule schedule);

}  // namespace ruvo
