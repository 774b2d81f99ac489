// The program started in a game folder, headless: what it shows, writes and returns.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/config_description.h"
#include "common/debug_ini_writer.h"
#include "common/script_assembler.h"
#include "platform/codepage.h"
#include "platform/instance_lock.h"
#include "shell/entry.h"
#include "support/file_text.h"
#include "support/headless_events.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

// Declared outside the namespace because it names the C library's global variable.
extern char** environ;

namespace ruvo {
namespace {

namespace fs = std::filesystem;
using ruvo::testing::ReadHeadlessEvents;
using ruvo::testing::ScopedEnv;
using ruvo::testing::TempFolder;
using ruvo::testing::WriteText;
using Events = std::vector<std::string>;

constexpr const char* kTitle = "テストゲーム";

// Two closes end a game whose script never takes the close request (the game's script runs with the
// priority raised, which keeps requests pending); the spare ones cover a start slower than the
// first ones. The kill ends a run that hangs.
constexpr const char* kClosesTwice =
    "at 400 close\nat 600 close\nat 800 close\nat 1000 close\nat 30000 kill\n";

constexpr uid_t kNobody = 65534;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const fs::path& folder : {game, documents, runtime, home}) fs::create_directories(folder);
  }

  // The game's scenario key: its configured seenKeyCode and gameId.
  struct GameKey {
    std::string seenKeyCode;
    std::string gameId;
  };

  // The game's scenario runs with the priority raised, so that close requests stay pending.
  void WriteConfig(const std::string& extraLines = "", const GameKey& key = {},
                   const std::string& scenarioText = "ProcPriorityON\nidle: GOTO idle") {
    // extraLines goes in last and brings its own line ends. The key is written here and handed to
    // the assembler below, so that config and scenario agree on it.
    const tools::Bytes bytes = tools::BuildSystemDat(
        std::string("gameTitle = \"") + kTitle + "\"\nscreenWidth = 640\nscreenHeight = 480\n" +
            "saveFolder = \"save\"\nseenKeyCode = \"" + key.seenKeyCode + "\"\ngameId = \"" +
            key.gameId + "\"\n" + extraLines,
        "system.txt");
    WriteText(game / "system.dat", std::string(bytes.begin(), bytes.end()));
    tools::AssemblerOptions options;
    options.sourceName = "seen0000";
    options.keyCode = key.seenKeyCode;
    options.gameId = key.gameId;
    const tools::AssemblyResult scenario = tools::AssembleScenario(scenarioText, options);
    // ASSERT_TRUE needs a function returning void and leaves only this helper: after a failure the
    // scenario is not written, but the calling test goes on.
    ASSERT_TRUE(scenario.Ok());
    WriteText(game / "seen0000.sdt", std::string(scenario.file.begin(), scenario.file.end()));
  }

  // Starts the program on the game folder with `control` as its control file.
  pid_t Start(const std::string& name, const std::string& control,
              std::optional<uid_t> asUser = {}) {
    WriteText(temp / (name + ".control"), control);
    const std::string program = std::string(RUVO_BINARY_DIR) + "/ruvo";
    std::vector<std::string> env = {
        "RUVO_PLATFORM=headless",
        "RUVO_HEADLESS_SCRIPT=" + (temp / (name + ".control")).string(),
        "RUVO_HEADLESS_LOG=" + LogOf(name).string(),
        "XDG_RUNTIME_DIR=" + runtime.string(),
        "XDG_DOCUMENTS_DIR=" + documents.string(),
        "HOME=" + home.string(),
    };
    // The rest of this process's environment is passed on, except for the variables set above; a
    // duplicate name would leave open which value the program sees.
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const auto overridden = [&](const std::string& set) {
        // The '=' is part of the comparison, so HOME= does not hide a variable whose name merely
        // begins with HOME.
        return entry.starts_with(set.substr(0, set.find('=') + 1));
      };
      if (std::none_of(env.begin(), env.end(), overridden)) env.push_back(entry);
    }
    // These pointers lead into the strings of env, so env must be complete by now: another
    // push_back could move them.
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string gameArg = game.string();
    char* argv[] = {const_cast<char*>(program.c_str()), gameArg.data(), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
      // Groups and group id go first: once setuid has given up root, the process may no longer
      // change them.
      if (asUser && (setgroups(0, nullptr) != 0 || setgid(*asUser) != 0 || setuid(*asUser) != 0))
        _exit(126);
      execve(program.c_str(), argv, envp.data());
      // _exit ends the child without running this test process's exit handlers or flushing its
      // buffers a second time; 127 marks a failed execve, 126 a failed change of user.
      _exit(127);
    }
    return pid;
  }

  // Gives -1 when the fork failed, the wait failed or a signal ended the program, so a killed run
  // does not pass for one that returned 0.
  static int ExitCodeOf(pid_t pid) {
    int status = 0;
    // The pid is tested first because waitpid takes -1 as any child and 0 as any child of the same
    // process group.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  fs::path LogOf(const std::string& name) const { return temp / (name + ".log"); }
  Events EventsOf(const std::string& name) const { return ReadHeadlessEvents(LogOf(name)); }

  // Waits until the run's log holds `event`; false when it never comes.
  bool AwaitEvent(const std::string& name, const std::string& event) const {
    // 2000 tries with 10 ms between them make at least 20 seconds. The whole log is read anew each
    // time, and an event must match entirely.
    for (int i = 0; i < 2000; ++i) {
      const Events events = EventsOf(name);
      if (std::find(events.begin(), events.end(), event) != events.end()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  int Run(const std::string& name, const std::string& control, std::optional<uid_t> asUser = {}) {
    return ExitCodeOf(Start(name, control, asUser));
  }

  static std::string Box(const std::string& caption, const std::string& text,
                         const std::string& answer) {
    return "messagebox " + caption + " | " + text + " | " + answer;
  }

  // The order of these members matters: the folders are built from temp, and runtimeEnv from
  // runtime. Destruction runs the other way, so runtimeEnv ends before temp.
  TempFolder temp;
  fs::path game = temp / "game";
  fs::path documents = temp / "documents";
  fs::path runtime = temp / "runtime";
  fs::path home = temp / "home";
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.string()};  // for the locks this test holds
};

// Whether `events` holds `wanted` in this order (other events may come between).
bool HasInOrder(const Events& events, const Events& wanted) {
  auto at = events.begin();
  for (const std::string& event : wanted) {
    // The search resumes after each match, so an event wanted twice has to occur twice.
    at = std::find(at, events.end(), event);
    if (at == events.end()) return false;
    ++at;
  }
  return true;
}

bool Has(const Events& events, const std::string& event) { return HasInOrder(events, {event}); }

bool HasMessageBox(const Events& events) {
  return std::any_of(events.begin(), events.end(),
                     [](const std::string& e) { return e.starts_with("messagebox"); });
}

TEST_F(StartupTest, WithoutSystemDatTheMessageShowsAndNoWindowIsMade) {
  EXPECT_EQ(Run("game", kClosesTwice), kStartFailedExitCode) << "a failed start is no success";
  // Compared as a whole: the box is the only event. Its caption is empty, as gameTitle would have
  // come from the missing system.dat.
  EXPECT_EQ(EventsOf("game"),
            Events({Box("", "初期化ファイルの読みこみに失敗しました", "OK -> OK")}));
}

TEST_F(StartupTest, ASecondCloseBeforeTheScriptTookTheFirstEndsTheGameWithItsWorkers) {
  WriteConfig();
  EXPECT_EQ(Run("game", kClosesTwice), 0);
  const Events events = EventsOf("game");
  EXPECT_TRUE(HasInOrder(events, {"window created 640 480", std::string("window title ") + kTitle,
                                  "window shown", "window destroyed"}));
  EXPECT_FALSE(HasMessageBox(events));
  EXPECT_TRUE(fs::is_directory(game / "save"));
}

TEST_F(StartupTest, ASecondStartBringsTheFirstWindowForwardAndEnds) {
  WriteConfig();
  const pid_t first = Start("first", "at 60000 kill\n");
  // The second start may begin only once the first window exists; with no window to find it would
  // show a message instead, as the next test expects.
  ASSERT_TRUE(AwaitEvent("first", "window created 640 480"));
  EXPECT_EQ(Run("second", "at 30000 kill\n"), 0);
  EXPECT_TRUE(AwaitEvent("first", "window restored"));
  // The first run gets no close and would last until the kill at 60000. ExitCodeOf then collects
  // the ended child; its result does not matter here.
  kill(first, SIGKILL);
  ExitCodeOf(first);
  EXPECT_TRUE(HasInOrder(EventsOf("first"), {"window minimized", "window restored"}));
  const Events second = EventsOf("second");
  EXPECT_TRUE(HasInOrder(second, {"window created 640 480", "window destroyed"}));
  EXPECT_FALSE(HasMessageBox(second));
  EXPECT_FALSE(Has(second, "window shown"));
}

TEST_F(StartupTest, ASecondStartThatFindsNoWindowSaysSoAndEnds) {
  // The test itself holds the lock of the game's title and has no window, so the start finds
  // another instance but nothing to bring forward. Both sides meet at the same lock because
  // runtimeEnv gives this process the XDG_RUNTIME_DIR that the program gets.
  const platform::InstanceLock otherInstance(platform::FromUtf8(kTitle));
  WriteConfig();
  EXPECT_EQ(Run("game", "at 30000 kill\n"), 0);
  const Events events = EventsOf("game");
  EXPECT_TRUE(HasInOrder(events, {Box(kTitle, "多重起動が確認されました", "OK -> OK"),
                                  "window created 640 480", "window destroyed"}));
  EXPECT_FALSE(Has(events, "window shown"));
}

TEST_F(StartupTest, TheDirectXSwitchLockHeldElsewhereEndsTheStartSilently) {
  const platform::InstanceLock settingsProgram("DirectXONOFF");
  WriteConfig();
  EXPECT_EQ(Run("game", "at 30000 kill\n"), 0);
  EXPECT_EQ(EventsOf("game"), Events{});
}

struct QuestionCase {
  const char* name;
  int language;
  const char* answer;
  const char* expectedBox;
};

TEST_F(StartupTest, SaveDelIniAsksBeforeDeletingAndNoEndsTheStart) {
  const std::vector<QuestionCase> cases = {
      {"Japanese, Yes", 0, "yes",
       "セーブデータが使用できません、削除してよろしいですか？ | Yes/No -> Yes"},
      {"English, No", 1, "no",
       "Saved data is not available, are you sure you want to delete it? | Yes/No -> No"},
  };
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfig("language = " + std::to_string(c.language) + "\n");
    // Written again on each pass, as the Yes run deletes both the save and the ini.
    WriteText(game / "save" / "old.sav", "data");
    WriteText(
        game / "SaveDel.ini",
        "[SaveDel]\nDelFileCount=2\nDelFileName0000=old.sav\nDelFileName0001=gone.sav\nDelFlg=1\n");
    const bool yes = std::string(c.answer) == "yes";
    const std::string name = std::string("savedel-") + c.answer;
    EXPECT_EQ(Run(name, std::string("answer ") + c.answer + "\n" + kClosesTwice), 0);
    const Events events = EventsOf(name);
    EXPECT_TRUE(HasInOrder(events, {std::string("messagebox ") + kTitle + " | " + c.expectedBox,
                                    "window created 640 480", "window destroyed"}));
    EXPECT_EQ(Has(events, "window shown"), yes);  // a declined start closes its window at once
    EXPECT_EQ(fs::exists(game / "save" / "old.sav"), !yes);
    EXPECT_EQ(fs::exists(game / "SaveDel.ini"), !yes);
  }
}

TEST_F(StartupTest, AOneByteDirectXSettingOfZeroAsksWhetherToStartWithoutIt) {
  const std::vector<QuestionCase> cases = {
      {"Japanese, Yes", 0, "yes", "DirectXを使用しない設定になっています"},
      {"English, No", 1, "no",
       "Would you like to launch the game without DirectX active? | Yes/No -> No"},
  };
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfig("language = " + std::to_string(c.language) + "\ndirectXSettingFile = \"DX.dat\"\n");
    // The file's name differs in case from the configured DX.dat and is found all the same. The
    // length is given because a C string of one zero byte would count as empty.
    WriteText(game / "save" / "dx.dat", std::string(1, '\0'));
    const std::string name = std::string("directx-") + c.answer;
    EXPECT_EQ(Run(name, std::string("answer ") + c.answer + "\n" + kClosesTwice), 0);
    const Events events = EventsOf(name);
    const auto question = std::find_if(events.begin(), events.end(), [](const std::string& e) {
      return e.starts_with(std::string("messagebox ") + kTitle + " | ");
    });
    ASSERT_NE(question, events.end());
    EXPECT_NE(question->find(c.expectedBox), std::string::npos) << *question;
    EXPECT_TRUE(HasInOrder(
        events, {*question, "window created 640 480", "window shown", "window destroyed"}));
    EXPECT_EQ(testing::ReadText(game / "save" / "dx.dat"),
              std::string(1, '\0'));  // the answer is not stored
  }
}

// The script's SetDisplay shows the window: with software painting the display takes the mode
// nearest to the game's and gets the desktop's back at exit, accelerated the window is stretched
// over the display.
TEST_F(StartupTest, TheScriptShowsTheGameFullScreenAndTheDesktopGetsItsModeBack) {
  struct Case {
    const char* name;
    std::string config;
    Events inOrder;
  };
  // The software row's window takes the 1280x720 of the display mode, not the game's 640x480. In
  // the accelerated row the window is first centred: with a frame of 16x39 it is 656x519 outside,
  // which gives (1920 - 656) / 2 = 632 and (1040 - 519) / 2 = 260, rounded down.
  const std::vector<Case> cases = {
      {"software painting",
       "directXSettingFile = \"DX.dat\"\n",
       {"display mode 1280 720", "window style 0x82080000", "window resized 1280 720",
        "window shown", "window destroyed", "display mode 1920 1080"}},
      {"accelerated",
       "",
       {"window style 0x02CF0000", "window moved 632 260", "window resized 640 480", "window shown",
        "window style 0x82080000", "window maximized", "window resized 1920 1080",
        "window topmost on", "window destroyed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfig(c.config, {}, "ProcPriorityON\nSetDisplay 1\nidle: GOTO idle");
    // Written for both rows but named only in the software row's config, so it has no say in the
    // accelerated one. The software row then asks about DirectX, which the control file's answer
    // Yes settles.
    WriteText(game / "save" / "dx.dat", std::string(1, '\0'));
    const std::string name = std::string("setdisplay-") + (c.config.empty() ? "gpu" : "gdi");
    // The script's first pass comes half a second after the start; the closes come after it.
    EXPECT_EQ(Run(name, "answer Yes\nat 2000 close\nat 2200 close\nat 30000 kill\n"), 0);
    const Events events = EventsOf(name);
    std::string log;
    for (const std::string& event : events) log += event + "\n";
    EXPECT_TRUE(HasInOrder(events, c.inOrder)) << log;
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.starts_with("display mode"); }),
              c.config.empty() ? 0 : 2);
  }
}

// The program runs as a user who may not write into the game folder (nobody, when the test runs as
// root, who could write anywhere).
TEST_F(StartupTest, AGameFolderThePlayerCannotWriteKeepsItsSavesInTheDocuments) {
  WriteConfig();
  std::optional<uid_t> player;
  // Permission bits do not hold root back, so the program must run as another user for the folder
  // to be read-only to it.
  if (geteuid() == 0) {
    player = kNobody;
    // The other user has to pass through the temp folder to reach the folders below; execute
    // without read is enough for that.
    fs::permissions(temp.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const fs::path& folder : {documents, runtime, home})
      ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(game.c_str(), 0755), 0);
    // The other user may not create files in the temp folder, so the log must exist beforehand and
    // belong to that user.
    const int log = open(LogOf("game").c_str(), O_CREAT | O_WRONLY, 0666);
    ASSERT_GE(log, 0);
    close(log);
    ASSERT_EQ(chown(LogOf("game").c_str(), kNobody, kNobody), 0);
  } else {
    ASSERT_EQ(chmod(game.c_str(), 0555), 0);
  }
  EXPECT_EQ(Run("game", kClosesTwice, player), 0);
  // Gives the write permission back, without which the files inside could not be removed
  // afterwards.
  chmod(game.c_str(), 0755);
  EXPECT_TRUE(Has(EventsOf("game"), "window destroyed"));
  EXPECT_TRUE(fs::is_directory(documents / kTitle / "save"));
  EXPECT_FALSE(fs::exists(game / "save"));
}

TEST_F(StartupTest, AnUnlockingDebugIniIsReadBeforeTheWindowIsMade) {
  for (const bool unlocks : {true, false}) {
    SCOPED_TRACE(unlocks ? "the game's key" : "a wrong key");
    // Clears the logs of the pass before, which would falsify the checks at the end.
    fs::remove_all(game / "RUVo_Debug");
    WriteConfig("", {"k3y", "g"});
    // Read after WriteConfig, since the ini is built from the bytes of the system.dat in use.
    const std::string systemDat = testing::ReadText(game / "system.dat");
    // The value without a colon is the wrong entry that brings up the error box naming OList_0001,
    // which shows that the ini was taken in.
    std::vector<tools::DebugIniEntry> entries = {{"Debug", "RUVoLog", "1"},
                                                 {"DebugDefine_obj", "OList_Kazu", "1"},
                                                 {"DebugDefine_obj", "OList_0001", "no colon"}};
    // The only difference between the two inis: with this entry the ini must have no effect.
    if (!unlocks) entries.push_back({"Debug", "DebugKey", "k3y"});
    WriteText(
        game / "RUVo_Debug" / "RUVo_Debug.ini",
        tools::BuildDebugIni(
            {reinterpret_cast<const std::uint8_t*>(systemDat.data()), systemDat.size()}, entries));
    WriteText(game / "RUVo_Debug" / "RUVo_Log2.csv", "previous\r\n");
    const std::string name = unlocks ? "debug-on" : "debug-off";
    EXPECT_EQ(Run(name, kClosesTwice), 0);
    const Events events = EventsOf(name);
    const std::string box = Box("RUVo", "デバッグ情報登録エラー：OList_0001", "OK -> OK");
    EXPECT_EQ(HasInOrder(events, {box, "window created 640 480"}), unlocks);
    EXPECT_EQ(HasMessageBox(events), unlocks);
    // An unlocked start leaves RUVo_Log1.csv and removes the RUVo_Log2.csv put there before; a
    // locked one creates no log and keeps the old one.
    EXPECT_EQ(fs::exists(game / "RUVo_Debug" / "RUVo_Log1.csv"), unlocks);
    EXPECT_EQ(fs::exists(game / "RUVo_Debug" / "RUVo_Log2.csv"), !unlocks);
  }
}

}  // namespace
}  // namespace ruvo
