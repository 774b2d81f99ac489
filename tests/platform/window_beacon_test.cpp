/*
 * Checks that a second start can raise the window of an instance already running. One beacon
 * listens under a title with a callback, and a request with the same title runs it. Another title,
 * or a stopped beacon, gives false.
 */
#include "platform/window_beacon.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace ruvo::platform {
namespace {

using ruvo::testing::ScopedEnv;
using ruvo::testing::TempFolder;

class WindowBeaconTest : public ::testing::Test {
 protected:
  TempFolder temp;
  // Built after the folder whose path it takes, and set before a beacon listens.
  ScopedEnv runtime{"XDG_RUNTIME_DIR", temp.path().string()};
};

TEST_F(WindowBeaconTest, ASecondStartReachesTheListeningInstance) {
  std::atomic<int> raised = 0;
  WindowBeacon beacon;
  ASSERT_TRUE(beacon.Listen("\x83\x51\x81\x5B\x83\x80", [&] { ++raised; }));
  EXPECT_TRUE(RaiseOtherInstanceWindow("\x83\x51\x81\x5B\x83\x80"));
  EXPECT_TRUE(RaiseOtherInstanceWindow("\x83\x51\x81\x5B\x83\x80"));
  // Read without waiting: the callback has run by the time the request returns.
  EXPECT_EQ(raised.load(), 2);
  EXPECT_FALSE(RaiseOtherInstanceWindow("another game"));
  beacon.Stop();
  EXPECT_FALSE(RaiseOtherInstanceWindow("\x83\x51\x81\x5B\x83\x80"));
  EXPECT_EQ(raised.load(), 2);
}

TEST_F(WindowBeaconTest, ASocketLeftByAnEndedInstanceIsReplaced) {
  {
    WindowBeacon ended;
    ASSERT_TRUE(ended.Listen("game", [] {}));
  }
  WindowBeacon beacon;
  std::atomic<bool> raised = false;
  ASSERT_TRUE(beacon.Listen("game", [&] { raised = true; }));
  EXPECT_TRUE(RaiseOtherInstanceWindow("game"));
  EXPECT_TRUE(raised.load());
}

}  // namespace
}  // namespace ruvo::platform
