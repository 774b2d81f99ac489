// The buttons of a message box and the names of its answers.
#pragma once

#include <span>
#include <string_view>

#include "platform/window.h"

namespace ruvo::platform {

// The buttons of a box, left to right.
std::span<const MessageBoxAnswer> AnswersOf(MessageBoxButtons buttons);
bool HasAnswer(MessageBoxButtons buttons, MessageBoxAnswer answer);
// "OK", "Yes", "No", "Retry", "Cancel": the answer's name (logs and control files use it).
std::string_view AnswerName(MessageBoxAnswer answer);
// What the answer's button reads in `language`, in UTF-8.
std::string_view ButtonLabel(MessageBoxAnswer answer, MessageBoxLanguage language);

}  // namespace ruvo::platform
