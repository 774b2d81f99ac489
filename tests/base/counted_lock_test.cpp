#include "base/counted_lock.h"

#include <gtest/gtest.h>

#include <thread>

namespace ruvo {
namespace {

// Enters and leaves on another thread; returns only once that thread got the lock.
void EnterAndLeaveElsewhere(CountedLock& lock) {
  std::thread([&] {
    EnterCountedLock(lock);
    LeaveCountedLock(lock);
  }).join();
}

TEST(CountedLock, ExtraLeaveOnTheOwningThreadDoesNothing) {
  CountedLock lock;
  EnterCountedLock(lock);
  EnterCountedLock(lock);
  LeaveCountedLock(lock);
  EXPECT_TRUE(lock.HeldByThisThread());
  LeaveCountedLock(lock);
  EXPECT_FALSE(lock.HeldByThisThread());
  LeaveCountedLock(lock);
  EnterAndLeaveElsewhere(lock);
  // The depth did not go below zero: one enter and one leave free it again.
  EnterCountedLock(lock);
  LeaveCountedLock(lock);
  EnterAndLeaveElsewhere(lock);
}

TEST(CountedLock, LeaveOfAFreeLockDoesNothing) {
  CountedLock lock;
  LeaveCountedLock(lock);
  EXPECT_FALSE(lock.HeldByThisThread());
  EnterAndLeaveElsewhere(lock);
}

TEST(CountedLock, LeaveByAThreadThatDoesNotHoldItDoesNothing) {
  CountedLock lock;
  EnterCountedLock(lock);
  std::thread([&] {
    LeaveCountedLock(lock);
    EXPECT_FALSE(lock.HeldByThisThread());
  }).join();
  EXPECT_TRUE(lock.HeldByThisThread());
  LeaveCountedLock(lock);
  EXPECT_FALSE(lock.HeldByThisThread());
  EnterAndLeaveElsewhere(lock);
}

}  // namespace
}  // namespace ruvo
