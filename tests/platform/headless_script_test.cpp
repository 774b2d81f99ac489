/*
 * Checks how the text of a control file becomes a script of timed player actions, queued message
 * box answers and errors. Two tables cover single lines: TimedActionTest feeds good ones and
 * compares the whole action list, while BadLineTest puts a bad one after a good one and expects an
 * error that leaves the good one's action in place. A last test parses a longer file to fix the
 * order in which actions and answers come out.
 */
#include "platform/headless/headless_script.h"

#include <gtest/gtest.h>

namespace ruvo::platform {
namespace {

using Kind = PlayerActionKind;

struct ActionCase {
  const char* line;
  std::vector<PlayerAction> actions;
};

class TimedActionTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(TimedActionTest, LineGivesItsActions) {
  const HeadlessScript script = ParseHeadlessScript(GetParam().line);
  EXPECT_TRUE(script.errors.empty());
  EXPECT_EQ(script.actions, GetParam().actions);
}

// Keywords match whatever their case. One line may give two actions: key and click add their own
// release 30 ms later, so `at 100 key 32` releases at 130. The buttons are numbered 1, 2 and 4,
// with 1 when the line names none. Capture paths and typed text keep their inner blanks but lose
// those around them.
INSTANTIATE_TEST_SUITE_P(
    ControlFile, TimedActionTest,
    ::testing::Values(
        ActionCase{"at 5 keydown 13", {{.atMs = 5, .kind = Kind::KeyDown, .key = 13}}},
        ActionCase{"at 5 keyup 27", {{.atMs = 5, .kind = Kind::KeyUp, .key = 27}}},
        ActionCase{"at 100 key 32",
                   {{.atMs = 100, .kind = Kind::KeyDown, .key = 32},
                    {.atMs = 130, .kind = Kind::KeyUp, .key = 32}}},
        ActionCase{"at 7 move 640 -3", {{.atMs = 7, .kind = Kind::Move, .pos = {640, -3}}}},
        ActionCase{"at 7 click 10 20",
                   {{.atMs = 7, .kind = Kind::Click, .key = 1, .pos = {10, 20}},
                    {.atMs = 37, .kind = Kind::ButtonUp, .key = 1}}},
        ActionCase{"at 7 click 10 20 right",
                   {{.atMs = 7, .kind = Kind::Click, .key = 2, .pos = {10, 20}},
                    {.atMs = 37, .kind = Kind::ButtonUp, .key = 2}}},
        ActionCase{"AT 7 Click 10 20 MIDDLE",
                   {{.atMs = 7, .kind = Kind::Click, .key = 4, .pos = {10, 20}},
                    {.atMs = 37, .kind = Kind::ButtonUp, .key = 4}}},
        ActionCase{"at 9 wheel -2", {{.atMs = 9, .kind = Kind::Wheel, .value = -2}}},
        ActionCase{"at 9 menu 1003", {{.atMs = 9, .kind = Kind::Menu, .value = 1003}}},
        ActionCase{"  at 9 capture out dir/frame 1.png  ",
                   {{.atMs = 9, .kind = Kind::Capture, .file = "out dir/frame 1.png"}}},
        ActionCase{"at 0 close", {{.atMs = 0, .kind = Kind::Close}}},
        ActionCase{"at 0 kill\r", {{.atMs = 0, .kind = Kind::Kill}}},
        ActionCase{"at 3 deactivate", {{.atMs = 3, .kind = Kind::Deactivate}}},
        ActionCase{"at 3 activate", {{.atMs = 3, .kind = Kind::Activate}}},
        ActionCase{"at 4 type  名前 abc\t", {{.atMs = 4, .kind = Kind::Type, .text = "名前 abc"}}},
        ActionCase{"at 4 TYPE a\tb", {{.atMs = 4, .kind = Kind::Type, .text = "a\tb"}}},
        ActionCase{"at 4 select 2", {{.atMs = 4, .kind = Kind::Select, .value = 2}}}));

class BadLineTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BadLineTest, IsReportedAndSkipped) {
  // The good first line shows that a bad one costs nothing but itself, and it makes the expected
  // number 2, which pins down that lines are counted from 1.
  const HeadlessScript script = ParseHeadlessScript(std::string("at 1 close\n") + GetParam());
  EXPECT_EQ(script.errors, std::vector<std::string>{"line 2: " + std::string(GetParam())});
  EXPECT_EQ(script.actions.size(), 1u);
  EXPECT_TRUE(script.answers.empty());
}

// Beside missing, surplus and unknown words, the table steps just outside the key range: 0 and 256
// are both refused, as is a negative time.
INSTANTIATE_TEST_SUITE_P(ControlFile, BadLineTest,
                         ::testing::Values("answer Maybe", "answer Yes No", "at -1 close",
                                           "at x close", "at 1 keydown 0", "at 1 keydown 256",
                                           "at 1 key", "at 1 move 3", "at 1 click 1 2 side",
                                           "at 1 wheel", "at 1 capture", "at 1 close now",
                                           "at 1 jump", "click 1 2", "at 1 type", "at 1 select",
                                           "at 1 select first"));

TEST(HeadlessScript, ActionsRunByTimeAndAnswersQueueInFileOrder) {
  const HeadlessScript script = ParseHeadlessScript(
      "# a comment\n"
      "\n"
      "answer No\n"
      "at 50 close\n"
      "at 20 key 13\n"
      "answer retry\n"
      "   # another comment\n"
      "at 20 move 1 2\n");
  EXPECT_TRUE(script.errors.empty());
  EXPECT_EQ(script.answers, (std::deque{MessageBoxAnswer::No, MessageBoxAnswer::Retry}));
  std::vector<std::pair<std::int64_t, Kind>> order;
  for (const PlayerAction& action : script.actions) order.emplace_back(action.atMs, action.kind);
  // Actions with equal times keep their file order: `at 20 key 13` releases at 20 + 30 = 50 and
  // lands behind the close at 50, whose line stands earlier.
  EXPECT_EQ(order,
            (std::vector<std::pair<std::int64_t, Kind>>{
                {20, Kind::KeyDown}, {20, Kind::Move}, {50, Kind::Close}, {50, Kind::KeyUp}}));
}

}  // namespace
}  // namespace ruvo::platform
