/*
 * Counts game time in milliseconds from a source's counter, either whenever a clock is read or
 * from a periodic timer. Both ways take the time since the last step, multiply it by the game
 * speed and add it to the plain total or, times the rate, to the scaled one. Start links a clock
 * into its source's list, which SetWindowsTimer walks to move started clocks between the two ways.
 * Where both locks are needed, startedMutex_ comes before the clock's mutex_, and a timer is
 * removed only after the clock's mutex_ is released.
 */
#include "base/clock.h"

#include <algorithm>
#include <memory>

#include "base/time.h"

namespace ruvo {

// Levels 2 to 5 multiply by 3 to 6 and other levels leave the time as it is: 16 ms at level 3
// gives 64.
std::uint32_t ApplyGameSpeed(std::int32_t level, std::uint64_t ms) {
  const std::uint64_t factor = level >= 2 && level <= 5 ? static_cast<std::uint64_t>(level) + 1 : 1;
  return static_cast<std::uint32_t>(ms * factor);
}

namespace {

class SystemSource final : public ClockSource {
 public:
  std::int64_t ReadCounter() override { return PerformanceCounter(); }
  std::int64_t CounterFrequency() override { return kPerformanceFrequency; }

  TimerId AddTimer(std::uint32_t periodMs, std::function<void()> callback) override {
    std::lock_guard hold(mutex_);
    // Without a queue the answer is 0, which ArmTimer takes as failure.
    return queue_ ? queue_->AddTimer(0, periodMs, std::move(callback)) : 0;
  }
  void RemoveTimer(TimerId id) override {
    std::lock_guard hold(mutex_);
    if (queue_) queue_->RemoveTimer(id);
  }
  void AttachClock() override {
    std::lock_guard hold(mutex_);
    // The queue lives from the first attached clock to the last detached one, so attaches and
    // detaches must pair up.
    if (++liveClockCount_ == 1 && !queue_) queue_ = std::make_unique<TimerQueue>();
  }
  void DetachClock() override {
    std::lock_guard hold(mutex_);
    if (--liveClockCount_ == 0) queue_.reset();
  }

 private:
  std::mutex mutex_;
  int liveClockCount_ = 0;
  std::unique_ptr<TimerQueue> queue_;
};

}  // namespace

ClockSource& SystemClockSource() {
  static SystemSource source;
  return source;
}

Clock::Clock(ClockSource& source) : source_(source) { source_.AttachClock(); }

Clock::~Clock() {
  // Stopping comes first: it unlinks the clock and removes its timer while the queue still exists,
  // which the detach may destroy.
  StopClock(*this);
  source_.DetachClock();
}

// With 1000 counts a second, a difference of 2500 gives 2000 + 500 ms; a remaining part of a
// millisecond is cut off.
std::int64_t Clock::ToMs(std::int64_t counterDelta) const {
  // Split so that a long-running clock cannot overflow the multiplication.
  return counterDelta / counterFrequency_ * 1000 +
         counterDelta % counterFrequency_ * 1000 / counterFrequency_;
}

// Puts the clock at the head of the list; the caller holds startedMutex_, as for UnlinkStarted.
void Clock::LinkStarted() {
  startedPrev_ = nullptr;
  startedNext_ = source_.startedHead_;
  if (startedNext_ != nullptr) startedNext_->startedPrev_ = this;
  source_.startedHead_ = this;
}

void Clock::UnlinkStarted() {
  if (startedPrev_ != nullptr) {
    startedPrev_->startedNext_ = startedNext_;
  } else if (source_.startedHead_ == this) {
    source_.startedHead_ = startedNext_;
  }
  if (startedNext_ != nullptr) startedNext_->startedPrev_ = startedPrev_;
  startedPrev_ = startedNext_ = nullptr;
}

bool Clock::ArmTimer() {
  // The first run comes at once on the timer thread and waits for this clock's lock.
  timer_ = source_.AddTimer(std::max<std::uint32_t>(minStepMs_, 1), [this] { OnTimer(); });
  return timer_ != 0;
}

// Returns false for a clock already running or a timer that cannot be made. The totals are kept,
// so a stopped clock goes on from its old value unless ResetClock clears it.
bool Clock::Start(std::uint32_t stepMs, Target target) {
  const std::lock_guard started(source_.startedMutex_);
  const std::lock_guard hold(mutex_);
  if (running_.load(std::memory_order_relaxed)) return false;
  minStepMs_ = stepMs;
  counterFrequency_ = source_.CounterFrequency();
  baseCounter_ = source_.ReadCounter();
  msSinceBase_ = 0;
  target_ = target;
  previousRunCounter_ = baseCounter_;
  timerBaseCounter_ = baseCounter_;
  if (UsesTimer() && !ArmTimer()) return false;
  // Linked only after the timer is armed, so a failed start leaves nothing in the list.
  LinkStarted();
  running_.store(true, std::memory_order_release);
  return true;
}

bool StartClock(Clock& clock, std::uint32_t stepMs) {
  return clock.Start(stepMs, Clock::Target::Ms);
}

bool StartScaledClock(Clock& clock) { return clock.Start(1, Clock::Target::Scaled); }

void StopClock(Clock& clock) {
  ClockSource::TimerId timer = 0;
  {
    const std::lock_guard started(clock.source_.startedMutex_);
    const std::lock_guard hold(clock.mutex_);
    if (clock.running_.load(std::memory_order_relaxed)) clock.UnlinkStarted();
    timer = clock.timer_;
    // A callback still waiting for the lock sees 0 here and adds nothing.
    clock.timer_ = 0;
    clock.running_.store(false, std::memory_order_release);
  }
  // Outside the locks: a running callback needs the clock's lock to finish.
  if (timer != 0) clock.source_.RemoveTimer(timer);
}

void ClockSource::SetWindowsTimer(bool on) {
  // Held for the whole walk, so no clock can start, stop or leave the list meanwhile; OnTimer does
  // not take this lock.
  const std::lock_guard started(startedMutex_);
  useWindowsTimer_.store(on);
  for (Clock* clock = startedHead_; clock != nullptr; clock = clock->startedNext_) {
    ClockSource::TimerId timer = 0;
    {
      const std::lock_guard hold(clock->mutex_);
      if (on) {
        // A clock whose timer cannot be made stands still until the setting is switched again.
        if (clock->timer_ == 0) clock->ArmTimer();
      } else {
        timer = clock->timer_;
        clock->timer_ = 0;
      }
    }
    // Without the clock's lock, which a running callback needs to finish.
    if (timer != 0) RemoveTimer(timer);
  }
}

// The rate also returns to 1, so a wanted rate must be set after the reset. A running clock stays
// running.
void ResetClock(Clock& clock) {
  std::lock_guard hold(clock.mutex_);
  clock.msTotal_.store(0, std::memory_order_relaxed);
  clock.scaledTotal_.store(0.0, std::memory_order_relaxed);
  clock.rate_.store(1.0, std::memory_order_relaxed);
  clock.counterFrequency_ = clock.source_.CounterFrequency();
  clock.baseCounter_ = clock.source_.ReadCounter();
  clock.msSinceBase_ = 0;
}

std::uint32_t Clock::TakePolledStep() {
  const std::int64_t counter = source_.ReadCounter();
  const auto elapsed = static_cast<std::uint32_t>(ToMs(counter - baseCounter_));
  // Unsigned on purpose: a step back from 40 to 35 wraps to a huge number and is caught by the
  // check for jumps.
  const std::uint32_t d = elapsed - msSinceBase_;
  if (d > 1000) {
    // A jump of more than a second, or a step backwards: go on from here without counting it.
    baseCounter_ = counter;
    msSinceBase_ = 0;
    return 0;
  }
  // msSinceBase_ stays as it was, so short waits add up: with a minimum of 10, reads at 6 and 12
  // ms give 0, then 12.
  if (d < minStepMs_) return 0;
  msSinceBase_ = elapsed;
  previousRunCounter_ = counter;
  return ApplyGameSpeed(GameSpeed(), d);
}

// Polling does not look at target_: this function and ReadScaledClock take from the same elapsed
// time, so a clock should be read by the one that matches its start.
std::uint32_t ReadClock(Clock& clock) {
  if (!clock.UsesTimer() && clock.Running()) {
    std::lock_guard hold(clock.mutex_);
    // Asked again under the lock, since StopClock may have come in between.
    if (clock.running_.load(std::memory_order_relaxed)) {
      const std::uint32_t step = clock.TakePolledStep();
      if (step != 0) clock.msTotal_.fetch_add(step, std::memory_order_relaxed);
    }
  }
  return clock.msTotal_.load(std::memory_order_relaxed);
}

double ReadScaledClock(Clock& clock) {
  if (!clock.UsesTimer() && clock.Running()) {
    std::lock_guard hold(clock.mutex_);
    if (clock.running_.load(std::memory_order_relaxed)) {
      const std::uint32_t step = clock.TakePolledStep();
      if (step != 0) {
        // A separate load and store is enough because the other writers of this total also hold
        // mutex_. A step of 16 at rate 0.5 adds 8.
        clock.scaledTotal_.store(
            clock.scaledTotal_.load(std::memory_order_relaxed) + step * clock.Rate(),
            std::memory_order_relaxed);
      }
    }
  }
  return clock.scaledTotal_.load(std::memory_order_relaxed);
}

void Clock::OnTimer() {
  if (!UsesTimer()) return;
  std::lock_guard hold(mutex_);
  if (timer_ == 0) return;  // disarmed or stopped while this run waited for the lock
  const std::int64_t counter = source_.ReadCounter();
  if (counter < previousRunCounter_) previousRunCounter_ = counter;
  const std::int64_t e = ToMs(counter - previousRunCounter_);
  previousRunCounter_ = counter;
  // Each run counts at least 1 ms before the speed factor, even if the counter shows less.
  const std::uint32_t step =
      ApplyGameSpeed(GameSpeed(), static_cast<std::uint64_t>(std::max<std::int64_t>(e, 1)));
  if (target_ == Target::Ms) {
    msTotal_.fetch_add(step, std::memory_order_relaxed);
  } else {
    scaledTotal_.store(scaledTotal_.load(std::memory_order_relaxed) + step * Rate(),
                       std::memory_order_relaxed);
  }
  if (counter >= timerBaseCounter_) {
    msSinceBase_ = static_cast<std::uint32_t>(ToMs(counter - timerBaseCounter_));
  } else {
    timerBaseCounter_ = counter;
    msSinceBase_ = 0;
  }
}

// Takes no lock and counts from the next step on; polled time not yet read gets the new rate too.
void SetClockRate(Clock& clock, double rate) { clock.rate_.store(rate, std::memory_order_relaxed); }

// The base is not moved, so polled time still waiting is added on top at the next read.
void SetClockValue(Clock& clock, std::uint32_t ms) {
  std::lock_guard hold(clock.mutex_);
  clock.msTotal_.store(ms, std::memory_order_relaxed);
}

void SetScaledClockValue(Clock& clock, double ms) {
  std::lock_guard hold(clock.mutex_);
  clock.scaledTotal_.store(ms, std::memory_order_relaxed);
}

}  // namespace ruvo
