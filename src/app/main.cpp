// ruvo [GAME_FOLDER] [Debug/N]: plays the game in GAME_FOLDER (default: the program's folder) on
// the SDL2 window system, or on the headless one when RUVO_PLATFORM=headless.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/window.h"
#include "shell/entry.h"

namespace {

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path(error) : program.parent_path();
}

// The configuration and every file reader bound what they ask for, so an allocation that fails is
// the machine out of memory: the program says so and ends with a failure code, from whichever
// thread it happens on, instead of aborting on an uncaught exception.
[[noreturn]] void EndOutOfMemory() {
  static constexpr char kText[] = "ruvo: out of memory\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kText, sizeof kText - 1);
  _exit(EXIT_FAILURE);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(EndOutOfMemory);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::filesystem::path gameFolder;
  if (!arguments.empty() && !std::string_view(arguments.front()).starts_with("Debug/")) {
    gameFolder = arguments.front();
    arguments.erase(arguments.begin());
  } else {
    gameFolder = ProgramFolder();
  }
  const auto windowSystem = ruvo::platform::CreateWindowSystem();
  return ruvo::RunEntryFunction(*windowSystem, gameFolder, arguments);
}
