// The buttons of a message box and the names of its answers.
#pragma once

#include <span>
#include <string_view>

#include "platform/window.h"

namespace ruvo::platform {

// The buttons of a box, left to right.
std::span<const MessageBoxAnswer> AnswersOf(MessageBoxButtons buttons);
bool HasAnswer(MessageBoxButtons buttons, MessageBoxAnswer answer);
// "OK", "Yes", "No", "Retry", "Cancel".
std::string_view AnswerName(MessageBoxAnswer answer);

}  // namespace ruvo::platform
