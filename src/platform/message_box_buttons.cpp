/*
 * Maps each set of message box buttons to its answers, and each answer to a fixed name and a label
 * in the box's language. AnswersOf is the one source for which answers a box has; HasAnswer
 * searches its result.
 */
#include "platform/message_box_buttons.h"

#include <algorithm>
#include <array>

namespace ruvo::platform {

namespace {

constexpr std::array kOkAnswers{MessageBoxAnswer::Ok};
constexpr std::array kYesNoAnswers{MessageBoxAnswer::Yes, MessageBoxAnswer::No};
constexpr std::array kRetryCancelAnswers{MessageBoxAnswer::Retry, MessageBoxAnswer::Cancel};

}  // namespace

// The spans point at constant arrays that live as long as the program, so callers may keep them.
// The array order is the button order, so reordering one moves the buttons.
std::span<const MessageBoxAnswer> AnswersOf(MessageBoxButtons buttons) {
  switch (buttons) {
    case MessageBoxButtons::YesNo:
      return kYesNoAnswers;
    case MessageBoxButtons::RetryCancel:
      return kRetryCancelAnswers;
    case MessageBoxButtons::Ok:
      break;
  }
  // Ok breaks out of the switch to this return, which also gives a value outside the enumeration a
  // result.
  return kOkAnswers;
}

bool HasAnswer(MessageBoxButtons buttons, MessageBoxAnswer answer) {
  const auto answers = AnswersOf(buttons);
  return std::find(answers.begin(), answers.end(), answer) != answers.end();
}

std::string_view AnswerName(MessageBoxAnswer answer) {
  switch (answer) {
    case MessageBoxAnswer::Yes:
      return "Yes";
    case MessageBoxAnswer::No:
      return "No";
    case MessageBoxAnswer::Retry:
      return "Retry";
    case MessageBoxAnswer::Cancel:
      return "Cancel";
    case MessageBoxAnswer::Ok:
      break;
  }
  return "OK";
}

std::string_view ButtonLabel(MessageBoxAnswer answer, MessageBoxLanguage language) {
  // English labels are the answer names, so changing a name in AnswerName changes the button too.
  // Any other language gets the Japanese labels below, where Ok still reads "OK".
  if (language == MessageBoxLanguage::English) return AnswerName(answer);
  switch (answer) {
    case MessageBoxAnswer::Yes:
      return "はい";
    case MessageBoxAnswer::No:
      return "いいえ";
    case MessageBoxAnswer::Retry:
      return "再試行";
    case MessageBoxAnswer::Cancel:
      return "キャンセル";
    case MessageBoxAnswer::Ok:
      break;
  }
  return "OK";
}

}  // namespace ruvo::platform
