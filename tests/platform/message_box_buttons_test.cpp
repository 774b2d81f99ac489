// The buttons of the message boxes: which a box has, and what they read in each language.
#include "platform/message_box_buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruvo::platform {
namespace {

std::string Labels(MessageBoxButtons buttons, MessageBoxLanguage language) {
  std::string labels;
  for (const MessageBoxAnswer answer : AnswersOf(buttons)) {
    if (!labels.empty()) labels += '/';
    labels += ButtonLabel(answer, language);
  }
  return labels;
}

// A Japanese game asks its questions with Japanese buttons; the answers keep their names.
TEST(MessageBoxButtons, ReadInTheGamesLanguage) {
  const struct {
    MessageBoxButtons buttons;
    const char* english;
    const char* japanese;
  } cases[] = {
      {MessageBoxButtons::Ok, "OK", "OK"},
      {MessageBoxButtons::YesNo, "Yes/No", "はい/いいえ"},
      {MessageBoxButtons::RetryCancel, "Retry/Cancel", "再試行/キャンセル"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Labels(c.buttons, MessageBoxLanguage::English), c.english);
    EXPECT_EQ(Labels(c.buttons, MessageBoxLanguage::Japanese), c.japanese);
  }
  EXPECT_EQ(AnswerName(MessageBoxAnswer::Yes), "Yes");
}

}  // namespace
}  // namespace ruvo::platform
