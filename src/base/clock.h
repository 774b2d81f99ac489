// Millisecond clocks measured on the performance counter. A started clock advances when it is read
// (polled mode) or, while the Windows-timer setting is on, from a periodic timer of one shared
// timer queue whose period is the clock's minimum step. The timers exist only while the setting is
// on: switching it arms or disarms the timer of every started clock, so that a polled clock costs
// nothing between reads. The game speed multiplies the time taken.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace ruvo {

class Clock;

// The settings every clock of one source follows, changed from the system menu and the global
// save. Atomic: the menu writes them while workers read their clocks. The Windows-timer setting is
// the source's own (ClockSource::SetWindowsTimer), as switching it arms the clocks' timers.
struct ClockSettings {
  std::atomic<std::int32_t> gameSpeedLevel{0};     // 0..5
  std::atomic<std::int32_t> timerResolutionMs{1};  // the timer period the menu asks for: 1 or 10
};

// Milliseconds counted for a step of `ms` at `gameSpeedLevel`: levels 2 to 5 multiply it by the
// level + 1.
std::uint32_t ApplyGameSpeed(std::int32_t gameSpeedLevel, std::uint64_t ms);

// Whether `now` has reached `deadline`, both readings of one clock; stays right across the u32 wrap
// as long as the two lie less than 2^31 ms apart.
constexpr bool ClockReached(std::uint32_t now, std::uint32_t deadline) {
  return static_cast<std::int32_t>(now - deadline) >= 0;
}

// Where clocks take their time from: the performance counter and the shared timer queue, or a
// test's fakes.
class ClockSource {
 public:
  using TimerId = std::uint64_t;
  virtual ~ClockSource() = default;
  virtual std::int64_t ReadCounter() = 0;
  virtual std::int64_t CounterFrequency() = 0;
  // A periodic timer whose first run is at once; 0 on failure.
  virtual TimerId AddTimer(std::uint32_t periodMs, std::function<void()> callback) = 0;
  // Waits for a running callback: afterwards the callback never runs again.
  virtual void RemoveTimer(TimerId id) = 0;
  // Every clock is attached to its source for its whole life.
  virtual void AttachClock() {}
  virtual void DetachClock() {}

  bool UsesWindowsTimer() const { return useWindowsTimer_.load(); }
  // Switches the Windows-timer setting: every started clock gets its periodic timer (on) or loses
  // it (off, waiting for a running callback).
  void SetWindowsTimer(bool on);

  ClockSettings settings;

 private:
  friend class Clock;
  friend void StopClock(Clock& clock);
  std::atomic<bool> useWindowsTimer_{false};
  // Guards the list of started clocks (each clock's startedPrev_ and startedNext_); taken before a
  // clock's own mutex.
  std::mutex startedMutex_;
  Clock* startedHead_ = nullptr;
};

// The process's performance counter, the timer queue that exists from the first clock to the last,
// and the settings of the program's clocks: one per process, as the counter is.
ClockSource& SystemClockSource();

class Clock {
 public:
  explicit Clock(ClockSource& source = SystemClockSource());
  ~Clock();  // stops the clock, waiting for a running timer callback
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // Starts measuring from now with a minimum step of `stepMs`; the value goes on from where it was.
  // False when the clock runs already (nothing changes) or, in Windows-timer mode, its timer cannot
  // be made (the clock stays stopped).
  friend bool StartClock(Clock& clock, std::uint32_t stepMs);
  // The same with a 1-ms step, advancing the scaled value.
  friend bool StartScaledClock(Clock& clock);
  // Freezes the value.
  friend void StopClock(Clock& clock);
  // Value 0, rate 1, measuring from now; a running clock keeps running.
  friend void ResetClock(Clock& clock);
  friend std::uint32_t ReadClock(Clock& clock);
  friend double ReadScaledClock(Clock& clock);
  friend void SetClockRate(Clock& clock, double rate);
  // For restoring a stopped clock from a save and for skipping to a wait's end.
  friend void SetClockValue(Clock& clock, std::uint32_t ms);
  friend void SetScaledClockValue(Clock& clock, double ms);

  // Started and not stopped since (in Windows-timer mode: with its timer).
  bool Running() const { return running_.load(std::memory_order_acquire); }
  double Rate() const { return rate_.load(std::memory_order_relaxed); }
  ClockSource& Source() const { return source_; }

 private:
  friend class ClockSource;
  enum class Target { Ms, Scaled };
  bool Start(std::uint32_t stepMs, Target target);
  // One step of the polled read: how many milliseconds to add, 0 when none are due.
  std::uint32_t TakePolledStep();
  bool UsesTimer() const { return source_.useWindowsTimer_.load(std::memory_order_relaxed); }
  // With startedMutex_ and mutex_ held: gives the clock its periodic timer; false when the queue
  // cannot make one.
  bool ArmTimer();
  // With startedMutex_ held: the started list.
  void LinkStarted();
  void UnlinkStarted();
  std::int32_t GameSpeed() const {
    return source_.settings.gameSpeedLevel.load(std::memory_order_relaxed);
  }
  void OnTimer();
  std::int64_t ToMs(std::int64_t counterDelta) const;

  ClockSource& source_;
  std::atomic<std::uint32_t> msTotal_{0};
  std::atomic<double> scaledTotal_{0.0};
  std::atomic<double> rate_{1.0};
  std::atomic<bool> running_{false};

  // Guarded by the source's startedMutex_.
  Clock* startedPrev_ = nullptr;
  Clock* startedNext_ = nullptr;

  // Guards everything below and every change of the totals, so that two readers never count the
  // same time twice and no 64-bit field is seen half written.
  std::mutex mutex_;
  std::uint32_t minStepMs_ = 0;
  std::int64_t counterFrequency_ = 0;
  std::int64_t baseCounter_ = 0;
  std::uint32_t msSinceBase_ = 0;
  ClockSource::TimerId timer_ = 0;  // 0 while the clock has no timer (polled mode, stopped)
  Target target_ = Target::Ms;
  // The timer callback's own bookkeeping: the counter of its previous run and its base.
  std::int64_t previousRunCounter_ = 0;
  std::int64_t timerBaseCounter_ = 0;
};

bool StartClock(Clock& clock, std::uint32_t stepMs);
bool StartScaledClock(Clock& clock);
void StopClock(Clock& clock);
void ResetClock(Clock& clock);
std::uint32_t ReadClock(Clock& clock);
double ReadScaledClock(Clock& clock);
void SetClockRate(Clock& clock, double rate);
void SetClockValue(Clock& clock, std::uint32_t ms);
void SetScaledClockValue(Clock& clock, double ms);

}  // namespace ruvo
