// ruvo [GAME_FOLDER] [Debug/N]: plays the game in GAME_FOLDER (default: the current folder when it
// holds a game, else the program's folder) on the SDL2 window system, or on the headless one when
// RUVO_PLATFORM=headless. --help and --version answer on standard output; an option it does not
// know ends it with a line on standard error.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/window.h"
#include "shell/entry.h"

namespace {

constexpr std::string_view kUsage =
    "usage: ruvo [GAME_FOLDER] [Debug/N]\n"
    "Plays the game in GAME_FOLDER in a window. Without it, plays the current folder when it\n"
    "holds a game (system.dat), else the folder the program lies in.\n"
    "\n"
    "  Debug/N      start at Seen N when the game's debug ini unlocks debug mode\n"
    "  -h, --help   show this text and end\n"
    "  --version    show the version and end\n"
    "\n"
    "Games in the GBK code page need RUVO_CODEPAGE=936 (the default is 932, Shift-JIS).\n"
    "The exit status is 0 when the game ended, 1 when it could not start.\n";

// Exit status of a command line that is not understood.
constexpr int kUsageError = 2;

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path(error) : program.parent_path();
}

// A player starts the program inside the game folder; a copy kept beside a game plays it from
// anywhere.
std::filesystem::path DefaultGameFolder() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (!error && ruvo::platform::FindGamePath(current, "system.dat")) return current;
  return ProgramFolder();
}

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument.front() == '-'; }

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
  for (const std::string& argument : arguments) {
    if (argument == "-h" || argument == "--help") {
      std::fputs(kUsage.data(), stdout);
      return 0;
    }
    if (argument == "--version") {
      std::puts("ruvo " RUVO_VERSION);
      return 0;
    }
    if (IsOption(argument)) {
      std::fprintf(stderr, "ruvo: unknown option %s (ruvo --help lists the options)\n",
                   argument.c_str());
      return kUsageError;
    }
  }
  std::filesystem::path gameFolder;
  if (!arguments.empty() && !std::string_view(arguments.front()).starts_with("Debug/")) {
    gameFolder = arguments.front();
    arguments.erase(arguments.begin());
  } else {
    gameFolder = DefaultGameFolder();
  }
  const auto windowSystem = ruvo::platform::CreateWindowSystem();
  return ruvo::RunEntryFunction(*windowSystem, gameFolder, arguments);
}
