// tl.cmd under wine's cmd, in a tmux pane (a console for the screens): the
// PATH it leaves in the calling batch file, its exit codes, tl --undo, and
// stored paths and arguments that cmd would run as commands if tl.cmd ever
// ran or parsed them.

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e_files.h"
#include "wine/side_by_side.h"

namespace {

namespace fs = std::filesystem;
using e2e::TmuxTerminal;
using namespace std::chrono_literals;

class TlCmd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string reason = e2e::windows_skip_reason(); !reason.empty()) GTEST_SKIP() << reason;
  }

  TmuxTerminal terminal{e2e::wine_environment()};
  std::function<void()> restart_;  // the last start once more

  struct Result {
    int code = -1;
    std::string path;  // the PATH the calling batch file has afterwards
  };

  // Runs tl.cmd as a user's cmd does, with PATH set to `path` (plain text:
  // no character that cmd would take for itself), from a folder of its own,
  // and records its exit code and the PATH that cmd has afterwards.
  // `delayed` runs that cmd with delayed expansion on. (A batch file that
  // CALLs tl.cmd would do as well, but wine's CALL makes every ERRORLEVEL
  // that EXIT /B leaves 1.)
  // `then` runs in that cmd after it (a second tl.cmd, say), and
  // `environment` (shell words) goes to wine: the way to hand cmd text in
  // any code page, such as a PATH for `set "PATH=%TL_PATH%"`.
  void start(const std::string& arguments, const std::string& path, bool delayed = false,
             const std::string& settings = "", const std::string& then = "", const std::string& environment = "") {
    const fs::path elsewhere = terminal.drive() / "elsewhere";
    fs::create_directories(elsewhere);
    // A TEMP of its own, where the test sees what tl.cmd leaves.
    fs::create_directories(terminal.drive() / "temp");
    // The batch file's first deed marks the moment cmd runs it: nothing of
    // tl.cmd or the program has run before.
    const fs::path started = terminal.drive() / "started";
    fs::remove(started);
    std::string script = "@echo off\r\n";
    script += "echo.>\"" + e2e::wine_path(started) + "\"\r\n";
    script += "set \"TRELVANE_DRIVE=" + e2e::wine_path(terminal.drive()) + "\"\r\n";
    script += "set \"PATH=" + path + "\"\r\n";
    script += "set \"TEMP=" + e2e::wine_path(terminal.drive() / "temp") + "\"\r\n";
    script += "cd /d \"" + e2e::wine_path(elsewhere) + "\"\r\n";
    script += settings;
    // Without CALL: tl.cmd goes on in this cmd, as when a user types it.
    script += "\"" + e2e::wine_path(e2e::windows_build_directory() / "tl.cmd") + "\" " + arguments + "\r\n";
    e2e::write_file(terminal.drive() / "prepare.cmd", script);
    const std::string results = e2e::wine_path(terminal.drive() / "results");
    // SET prints the value as it is, expanding nothing.
    // Wine's cmd expands %ERRORLEVEL% as each command of the line runs, not
    // as the line is read (cmd.exe would need CALL ECHO %^ERRORLEVEL%, which
    // wine's writes nothing for once PATH ends in ";").
    const std::string line = e2e::wine_path(terminal.drive() / "prepare.cmd") + then + " & >" + results +
                             "-code echo %errorlevel% & >" + results + "-path set PATH";
    fs::remove(terminal.drive() / "results-code");
    fs::remove(terminal.drive() / "results-path");
    restart_ = [=, this] { start(arguments, path, delayed, settings, then, environment); };
    const std::string command = std::string("wine cmd ") + (delayed ? "/v:on " : "") + "/c " + e2e::shell_quote(line);
    terminal.reclaim_for_shell();
    terminal.start_program(command, "", environment, true);
    // Wine now and then fails to get a cmd going at all, on a busy machine:
    // wine ends at once, or no cmd runs the batch file. That is retried
    // once, with what the pane showed; a run that got as far as the batch
    // file is the test's, whatever it then does.
    if (terminal.wait_until([&] { return fs::exists(started); }, 30s)) return;
    std::cerr << "cmd never ran the batch file; wine's exit code (-1 while it runs): " << terminal.wait_for_exit(0ms)
              << "; the pane showed:\n"
              << terminal.screen_text() << "and ran:\n"
              << terminal.processes() << "started once more\n";
    terminal.end_programs();
    terminal.reclaim_for_shell();
    terminal.start_program(command, "", environment, true);
  }

  Result result() {
    Result got;
    // cmd's own exit code is whatever ERRORLEVEL the batch file left.
    const int wine_code = terminal.wait_for_exit(60s);
    const std::string code = trimmed(e2e::slurp(terminal.drive() / "results-code"));
    got.code = code.empty() ? -1 : std::stoi(code);
    // What cmd never got as far as writing is told by the pane and wine's
    // own exit code.
    if (code.empty())
      std::cerr << "cmd wrote no exit code; wine ended with " << wine_code << ", the pane shows:\n"
                << terminal.screen_text() << "and runs:\n"
                << terminal.processes() << "\n";
    const std::string lines = e2e::slurp(terminal.drive() / "results-path");
    const std::size_t start = lines.rfind("\nPATH=") != std::string::npos ? lines.rfind("\nPATH=") + 1
                              : lines.rfind("PATH=", 0) == 0              ? 0
                                                                          : std::string::npos;
    if (start != std::string::npos) {
      const std::size_t end = lines.find("\r\n", start);
      got.path = lines.substr(start + 5, end == std::string::npos ? std::string::npos : end - start - 5);
    }
    return got;
  }

  Result run(const std::string& arguments, const std::string& path, bool delayed = false,
             const std::string& settings = "", const std::string& then = "", const std::string& environment = "") {
    start(arguments, path, delayed, settings, then, environment);
    return result();
  }

  std::string tl_cmd() const { return "\"" + e2e::wine_path(e2e::windows_build_directory() / "tl.cmd") + "\""; }

  // A command's output: a line of the pane that begins with it.
  bool pane_line_begins(const std::string& text) {
    const std::string screen = "\n" + terminal.screen_text();
    return screen.find("\n" + text) != std::string::npos;
  }

  // Waits for the path menu and until wine's console reads keys from the
  // terminal. Until its console has made the terminal raw, the terminal's
  // line discipline holds keys back and makes Enter a line feed, which
  // wine's console takes for Ctrl+Enter; an arrow key that moved the bar
  // shows that it reads them as they come.
  // Wine's console now and then never reaches the terminal on a busy
  // machine: the run ends and the pane holds nothing of it, not the menu,
  // not a message, only the shell's next prompt. Such a start is told and
  // made once more; a run that shows anything is the test's.
  ::testing::AssertionResult menu_takes_keys() {
    const std::string menu = "[CR] Selects [ESC] Exits";
    const auto shown_or_ended = [&] { return pane_shows(menu) || terminal.wait_for_exit(0ms) != -1; };
    for (int start = 1; start <= 2; ++start) {
      if (terminal.wait_until(shown_or_ended, 60s) && pane_shows(menu)) break;
      const std::string screen = terminal.screen_text();
      const std::string shown = trimmed(screen.substr(0, screen.find_last_not_of(" \n") + 1));
      const bool nothing_shown = shown.empty() || shown == "$";
      if (start == 2 || !nothing_shown)
        return ::testing::AssertionFailure()
               << "no menu; wine's exit code (-1 while it runs): " << terminal.wait_for_exit(0ms)
               << "; the pane shows:\n"
               << screen << "and runs:\n"
               << terminal.processes();
      std::cerr << "wine's console never reached the terminal; the run ended with " << terminal.wait_for_exit(0ms)
                << " and left only the prompt; started once more\n";
      const std::function<void()> again = restart_;  // start() sets restart_ anew
      again();
    }
    const e2e::DosScreen first = e2e::settled_screen(terminal);
    terminal.send_keys({"Down"});
    if (!terminal.wait_until([&] { return e2e::dos_screen(terminal) != first; }, 30s))
      return ::testing::AssertionFailure() << "the bar never moved";
    terminal.send_keys({"Up"});
    if (!terminal.wait_until([&] { return e2e::dos_screen(terminal) == first; }, 30s))
      return ::testing::AssertionFailure() << "the bar never came back";
    return ::testing::AssertionSuccess();
  }

  // Chooses `stored`, the first entry of the menu, with PATH set to
  // C:\OLD.
  ::testing::AssertionResult choose(const std::string& stored, Result& got, bool delayed = false) {
    e2e::write_file(terminal.drive() / "PATH.CFG", e2e::editor_store({stored}));
    start("", "C:\\OLD", delayed);
    if (auto ready = menu_takes_keys(); !ready) return ready;
    terminal.send_keys({"Enter"});
    got = result();
    return ::testing::AssertionSuccess();
  }

  // What the pane shows, the program's own screens included.
  bool pane_shows(const std::string& text) { return terminal.screen_text().find(text) != std::string::npos; }
  // The same, a line that the pane wrapped taken whole (its rows run on).
  bool pane_shows_wrapped(const std::string& text) {
    std::string screen = terminal.screen_text();
    std::erase(screen, '\n');
    return screen.find(text) != std::string::npos;
  }

  static std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  // No private batch file or folder is left in TEMP.
  bool temp_is_clean() { return fs::is_empty(terminal.drive() / "temp"); }
};

TEST_F(TlCmd, AppendDeleteAndNewPathSetThePathOfTheCaller) {
  Result got = run("/A C:\\X", "C:\\DOS;C:\\BIN");
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.path, "C:\\DOS;C:\\BIN;C:\\X");

  got = run("/D c:\\bin", "C:\\DOS;C:\\BIN;C:\\UTIL");
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.path, "C:\\DOS;C:\\UTIL;");

  got = run("c:\\dos;c:\\bin", "C:\\OLD");
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.path, "C:\\DOS;C:\\BIN") << "in upper case, as on DOS";
  EXPECT_FALSE(fs::exists(terminal.drive() / "do.bat")) << "the run's own batch file, not the drive's";
  EXPECT_TRUE(temp_is_clean());
}

TEST_F(TlCmd, OtherExitCodesChangeNothingAndComeBack) {
  Result got = run("/S", "C:\\DOS");
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.path, "C:\\DOS");
  got = run("/?", "C:\\DOS");
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.path, "C:\\DOS");
  // The PSP alone is no memory to read: a fault of the surroundings.
  got = run("/SIZE", "C:\\DOS", false, "set \"TRELVANE_PSP=1000\"\r\n");
  EXPECT_EQ(got.code, 2);
  EXPECT_EQ(got.path, "C:\\DOS");
  EXPECT_TRUE(temp_is_clean());
}

TEST_F(TlCmd, MenuChoiceBecomesThePathWithoutItsBlanksAndEscChangesNothing) {
  e2e::write_file(terminal.drive() / "PATH.CFG", e2e::editor_store({"C:\\DOS", "C:\\Program Files\\Tool;C:\\BIN"}));
  start("", "C:\\OLD");
  ASSERT_TRUE(menu_takes_keys());
  // F1 finds PATH.HLP beside the program, though the caller stands elsewhere.
  terminal.send_keys({"F1"});
  EXPECT_TRUE(terminal.wait_for_text("[ Help ]", 10s));
  EXPECT_FALSE(pane_shows("Help file not found"));
  terminal.send_keys({"Escape"});
  ASSERT_TRUE(terminal.wait_until([&] { return !pane_shows("[ Help ]"); }, 10s));
  terminal.send_keys({"Down"});
  std::this_thread::sleep_for(200ms);
  terminal.send_keys({"Enter"});
  Result got = result();
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.path, "C:\\Program Files\\Tool;C:\\BIN");

  start("", "C:\\OLD");
  ASSERT_TRUE(menu_takes_keys());
  terminal.send_keys({"Escape"});
  got = result();
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.path, "C:\\OLD");
  EXPECT_TRUE(temp_is_clean());
}

// Each a stored path chosen from the menu, which tl.cmd must carry into
// PATH as text (a variable in it substituted, as do.bat had it).
TEST_F(TlCmd, StoredPathsThatCmdWouldRunAreOnlyText) {
  const struct {
    std::string stored;
    std::string path;
  } cases[] = {
      {"C:\\X&echo PWNED", "C:\\X&echo PWNED"},
      {"C:\\X|echo PWNED>C:\\pwned.txt", "C:\\X|echo PWNED>C:\\pwned.txt"},
      {"C:\\X^&echo PWNED ^^ (a) <b> !OS! &&echo PWNED", "C:\\X^&echo PWNED ^^ (a) <b> !OS! &&echo PWNED"},
      {"C:\\X%OS%&echo PWNED", "C:\\XWindows_NT&echo PWNED"},
  };
  for (const auto& c : cases) {
    Result got;
    ASSERT_TRUE(choose(c.stored, got)) << c.stored;
    EXPECT_EQ(got.code, 0) << c.stored << "\n" << terminal.screen_text();
    EXPECT_EQ(got.path, c.path);
    // The menu that showed the stored path has been cleared away; the
    // warning names it, but no echo ran.
    EXPECT_FALSE(pane_line_begins("PWNED")) << c.stored << "\n" << terminal.screen_text();
    EXPECT_FALSE(fs::exists(fs::path(TRELVANE_WINE_PREFIX) / "drive_c" / "pwned.txt")) << c.stored;
  }
}

TEST_F(TlCmd, NewPathsItCannotCarryAreRefused) {
  const struct {
    std::string stored;
    std::string message;
  } cases[] = {
      {"C:\\A;\"C:\\B C\"", "holds a double quote"},
      {"", "the new PATH would be empty"},
      {"C:\\?ukasz", "where a character was lost"},
  };
  for (const auto& c : cases) {
    Result got;
    ASSERT_TRUE(choose(c.stored, got)) << c.stored;
    EXPECT_EQ(got.code, 2) << c.stored;
    EXPECT_EQ(got.path, "C:\\OLD") << c.stored;
    EXPECT_TRUE(terminal.wait_for_text("tl: PATH unchanged: ", 5s)) << c.stored;
    EXPECT_TRUE(pane_shows(c.message)) << c.stored << "\n" << terminal.screen_text();
  }
  EXPECT_TRUE(temp_is_clean());
}

TEST_F(TlCmd, CallerWithDelayedExpansionKeepsItsPathWhenTheNewOneHoldsABang) {
  const bool delayed = true;
  Result got;
  ASSERT_TRUE(choose("C:\\A!B", got, delayed));
  EXPECT_EQ(got.code, 2);
  EXPECT_EQ(got.path, "C:\\OLD");
  got = run("/A C:\\Y", "C:\\DOS", delayed);
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.path, "C:\\DOS;C:\\Y");
}

// What the caller's cmd hands tl.cmd is what the program gets: an "&" the
// user escaped, or one inside quotes, is text, and nothing of it runs.
TEST_F(TlCmd, ArgumentsReachTheProgramAsTheCallerHandedThem) {
  const struct {
    std::string typed;  // as a batch file holds it
    std::string path;   // the PATH afterwards
  } cases[] = {
      {"/A C:\\R^&D", "C:\\OLD;C:\\R&D"},
      {"/A C:\\R^&echo PWNED", "C:\\OLD;C:\\R&echo"},
      {"/A C:\\R^|echo PWNED", "C:\\OLD;C:\\R|echo"},
      {"/A C:\\R^>C:\\pwned.txt", "C:\\OLD;C:\\R>C:\\pwned.txt"},
      {"/A C:\\R^<C:\\pwned.txt", "C:\\OLD;C:\\R<C:\\pwned.txt"},
      {"/A \"C:\\Program Files\\X\"", "C:\\OLD;C:\\Program Files\\X"},
      // Quoted by the user: as text as the escaped ones.
      {"\"C:\\R&echo PWNED>pwned.txt\"", "C:\\R&ECHO PWNED>PWNED.TXT"},
      {"/A \"C:\\R&echo PWNED>pwned.txt\"", "C:\\OLD;C:\\R&echo PWNED>pwned.txt"},
      {"/A \"C:\\R|echo PWNED\"", "C:\\OLD;C:\\R|echo PWNED"},
  };
  for (const auto& c : cases) {
    const Result got = run(c.typed, "C:\\OLD");
    EXPECT_EQ(got.code, 0) << c.typed;
    EXPECT_EQ(got.path, c.path) << c.typed;
    EXPECT_FALSE(pane_line_begins("PWNED")) << c.typed << "\n" << terminal.screen_text();
    EXPECT_FALSE(pane_shows("is not recognized") || pane_shows("Can't recognize")) << c.typed << "\n"
                                                                                   << terminal.screen_text();
    EXPECT_FALSE(fs::exists(terminal.drive() / "elsewhere" / "C")) << c.typed;
    EXPECT_FALSE(fs::exists(terminal.drive() / "elsewhere" / "pwned.txt")) << c.typed;
    EXPECT_FALSE(fs::exists(fs::path(TRELVANE_WINE_PREFIX) / "drive_c" / "pwned.txt")) << c.typed;
  }
  // A variable's name in a CALL: cmd reads the CALL's line twice, and
  // tl.cmd must read what it was handed no further.
  // (Which of the name and its value arrives is the caller's cmd's
  // doing; wine's expands it once more. Either way it is only text.)
  const Result got =
      run("", "C:\\OLD", false, "set \"TL_X=C:\\E&echo PWNED\"\r\ncall " + tl_cmd() + " /A %%TL_X%%\r\nexit /b\r\n");
  EXPECT_EQ(got.code, 0);
  EXPECT_FALSE(pane_line_begins("PWNED")) << terminal.screen_text();
  EXPECT_TRUE(temp_is_clean());
}

// Letters in the PATH come back as they were, whatever the console's code
// page; a letter that the console's code page lacks is refused, and the
// code page is left as it was. (cmd.exe reads a file for FOR /F in the
// console's code page, in which the program writes its answer; wine's cmd
// reads it in the ANSI code page whatever the console's, so there the
// letters are only compared where the probe finds the first.)
TEST_F(TlCmd, LettersOfThePathComeBackUnderEveryCodePage) {
  const std::string letters =
      "C:\\Caf\xC3\xA9;C:\\\xE2\x95\xAC"
      "x";  // C:\Café;C:\╬x
  const std::string polish =
      "C:\\\xC5\x81\xC3\xB3"
      "d\xC5\xBA";  // C:\Łódź
  // The probe: byte 0x82, é in code page 437, read by FOR /F under chcp 437.
  e2e::write_file(terminal.drive() / "probe.txt", "\x82\r\n");
  e2e::write_file(terminal.drive() / "probe.cmd",
                  "@%SystemRoot%\\System32\\chcp.com 437 >nul\r\n@for /f \"usebackq delims=\" %%L in (\"" +
                      e2e::wine_path(terminal.drive() / "probe.txt") +
                      "\") do @if \"%%L\"==\"%TL_E%\" (echo console) else (echo other)\r\n");
  terminal.start_program("wine cmd /c " + e2e::shell_quote(e2e::wine_path(terminal.drive() / "probe.cmd") + " >" +
                                                           e2e::wine_path(terminal.drive() / "probe-result")),
                         "", "TL_E=" + e2e::shell_quote("\xC3\xA9"), true);
  terminal.wait_for_exit(60s);
  const bool reads_in_console_page = e2e::slurp(terminal.drive() / "probe-result").rfind("console", 0) == 0;
  if (!reads_in_console_page) std::cout << "this cmd reads FOR /F files in another code page than the console's\n";
  const char* const pages[] = {"437", "850", "65001", "1252"};
  for (const char* page : pages) {
    // check.cmd compares in cmd: the results file would hold the PATH in
    // the console's code page.
    e2e::write_file(
        terminal.drive() / "check.cmd",
        "@if \"%PATH%\"==\"%TL_WANT%\" (echo same) else (echo differ)\r\n@%SystemRoot%\\System32\\chcp.com\r\n");
    const std::string results = e2e::wine_path(terminal.drive() / "results-same");
    const std::string environment =
        "TL_PATH=" + e2e::shell_quote(letters) + " TL_WANT=" + e2e::shell_quote(letters + ";C:\\Y");
    Result got = run("/A C:\\Y", "C:\\OLD", false,
                     "%SystemRoot%\\System32\\chcp.com " + std::string(page) + " >nul\r\nset \"PATH=%TL_PATH%\"\r\n",
                     " & >" + results + " " + e2e::wine_path(terminal.drive() / "check.cmd"), environment);
    EXPECT_EQ(got.code, 0) << page;
    const std::string same = e2e::slurp(terminal.drive() / "results-same");
    if (reads_in_console_page) {
      EXPECT_EQ(same.substr(0, 4), "same") << page << ": " << got.path;
    }
    EXPECT_NE(same.find(page), std::string::npos) << "the code page given back: " << same;

    got = run("/A C:\\Y", "C:\\OLD", false,
              "%SystemRoot%\\System32\\chcp.com " + std::string(page) + " >nul\r\nset \"PATH=%TL_PATH%\"\r\n", "",
              "TL_PATH=" + e2e::shell_quote(polish));
    if (std::string(page) == "65001") {
      EXPECT_EQ(got.code, 0) << "UTF-8 has every letter\n" << terminal.screen_text();
      continue;
    }
    EXPECT_EQ(got.code, 2) << page;
    // The entry is named in the console's own letters, whatever its code page.
    EXPECT_TRUE(pane_shows_wrapped("the entry '" + polish +
                                   "' of the new PATH holds a character that the console's code page cannot carry"))
        << page << "\n"
        << terminal.screen_text();
  }
}

// Up to the longest PATH that cmd can set, and one line that refuses a
// longer one; the caller's cmd goes on either way.
TEST_F(TlCmd, LongPathsWorkUpToWhatCmdCanSet) {
  const auto path_of = [](std::size_t length) {
    std::string path;
    for (int entry = 0; path.size() < length; ++entry)
      path += (path.empty() ? "" : ";") + std::string("C:\\") + std::to_string(entry) + std::string(90, 'd');
    return path.substr(0, length);
  };
  for (const std::size_t length : {std::size_t{4000}, std::size_t{8000}}) {
    const std::string path = path_of(length - 5);
    const Result got = run("/A C:\\Y", path);
    EXPECT_EQ(got.code, 0) << length;
    EXPECT_EQ(got.path, path + ";C:\\Y") << length;
  }
  const std::string path = path_of(8000);
  const Result got = run("/A C:\\" + std::string(995, 'Y'), path);
  EXPECT_EQ(got.code, 2);
  EXPECT_EQ(got.path, path);
  EXPECT_TRUE(pane_shows("the new PATH is longer than the 8100 characters")) << terminal.screen_text();
  EXPECT_TRUE(temp_is_clean());
}

// A new PATH that builds on variables, as the command processor made of
// do.bat: %NAME%, %% and %0 to %9 substituted once, a stray % kept, and
// nothing of a stored path or of a value run. Each case is a stored path
// chosen from the menu, or (`typed`) arguments as a batch file holds them,
// where %% stands for the % that reaches tl.cmd. tl.cmd sets the new PATH
// from a FOR variable, which neither cmd expands again, so a result that
// keeps a % comes through under wine's cmd too. Wine's expands a typed
// %PATH% as tl.cmd hands the arguments over, before the program sees it;
// cmd.exe leaves that to the program, with the same result.
TEST_F(TlCmd, VariablesInTheNewPathAreSubstitutedOnceAndNothingRuns) {
  const std::string settings =
      "set \"USERPROFILE=C:\\users\\Al Bo\"\r\nset \"TL_X=C:\\E&echo PWNED\"\r\n"
      "set \"TL_Q=C:\\a\"b\"\r\nset \"TL_PERCENT=%%PATH%%\"\r\n";
  // A PATH that the substitution makes longer than tl.cmd can set.
  std::string long_path = "C:\\OLD";
  while (long_path.size() < 8090) long_path += ";C:\\" + std::string(60, 'd');
  const struct {
    std::string stored;
    std::string typed;
    std::string current;  // the PATH before, as a batch file sets it
    int code;
    std::string path;  // afterwards, or the message of a refusal
  } cases[] = {
      {"C:\\X;%PATH%", "", "C:\\OLD;C:\\B", 0, "C:\\X;C:\\OLD;C:\\B"},
      {"", "\"C:\\Y;%%PATH%%\"", "C:\\OLD", 0, "C:\\Y;C:\\OLD"},
      {"%USERPROFILE%\\bin;C:\\BIN", "", "C:\\OLD", 0, "C:\\users\\Al Bo\\bin;C:\\BIN"},
      {"C:\\X;%UNSET_VARIABLE%;C:\\BIN", "", "C:\\OLD", 0, "C:\\X;;C:\\BIN"},
      {"%path%;C:\\Z", "", "C:\\OLD", 0, "C:\\OLD;C:\\Z"},
      {"%ProgramFiles(x86)%\\T;%0%9", "", "C:\\OLD", 0, "C:\\Program Files (x86)\\T;"},
      {"%TL_PERCENT%;C:\\Z", "", "C:\\OLD", 0, "%PATH%;C:\\Z"},
      {"C:\\100%;%PATH%", "", "C:\\OLD", 0, "C:\\100%;C:\\OLD"},
      {"C:\\50%%;%PATH%", "", "C:\\OLD", 0, "C:\\50%;C:\\OLD"},
      {"C:\\X&echo PWNED;%PATH%", "", "C:\\OLD", 0, "C:\\X&echo PWNED;C:\\OLD"},
      {"%TL_X%;%PATH%", "", "C:\\OLD", 0, "C:\\E&echo PWNED;C:\\OLD"},
      {"C:\\A|echo PWNED>C:\\pwned.txt^ !OS!;%PATH%", "", "C:\\OLD", 0, "C:\\A|echo PWNED>C:\\pwned.txt^ !OS!;C:\\OLD"},
      {"\"C:\\A B\";%PATH%", "", "C:\\OLD", 2, "holds a double quote"},
      {"%TL_Q%;%PATH%", "", "C:\\OLD", 2, "holds a double quote"},
      // Named in the console's own letters.
      {"%TL_LOST%;%PATH%", "", "C:\\OLD", 2,
       "the entry 'C:\\\xC5\x81\xC3\xB3"
       "d\xC5\xBA' of the new PATH holds a character that the console's code page cannot carry"},
      // A current entry is carried as it is, never substituted.
      {"C:\\X;%PATH%", "", "C:\\%%USERPROFILE%%;C:\\B", 0, "C:\\X;C:\\%USERPROFILE%;C:\\B"},
      // A line end that a value brings, a lone CR too.
      {"C:\\A;%TL_CR%", "", "C:\\OLD", 2, "holds a line end"},
      {"C:\\X;%PATH%", "", long_path, 2, "longer than the 8100 characters"},
  };
  for (const auto& c : cases) {
    const std::string what = c.stored.empty() ? "typed " + c.typed : c.stored;
    // The PATH before, as the batch file's SET leaves it.
    std::string before = c.current;
    for (std::size_t sign = before.find("%%"); sign != std::string::npos; sign = before.find("%%", sign + 1))
      before.erase(sign, 1);
    const std::string environment = "TL_LOST=" +
                                    e2e::shell_quote(
                                        "C:\\\xC5\x81\xC3\xB3"
                                        "d\xC5\xBA") +
                                    " TL_CR=\"$(printf 'C:\\\\X\\rY')\"";
    Result got;
    if (c.stored.empty()) {
      got = run(c.typed, c.current, false, settings, "", environment);
    } else {
      e2e::write_file(terminal.drive() / "PATH.CFG", e2e::editor_store({c.stored}));
      start("", c.current, false, settings, "", environment);
      ASSERT_TRUE(menu_takes_keys()) << what;
      terminal.send_keys({"Enter"});
      got = result();
    }
    EXPECT_FALSE(pane_line_begins("PWNED")) << what << "\n" << terminal.screen_text();
    EXPECT_FALSE(fs::exists(fs::path(TRELVANE_WINE_PREFIX) / "drive_c" / "pwned.txt")) << what;
    EXPECT_EQ(got.code, c.code) << what << "\n" << terminal.screen_text();
    if (c.code == 0) {
      EXPECT_EQ(got.path, c.path) << what;
    } else {
      EXPECT_EQ(got.path, before) << what;
      EXPECT_TRUE(terminal.wait_for_text("tl: PATH unchanged: ", 5s)) << what;
      EXPECT_TRUE(pane_shows_wrapped(c.path)) << what << "\n" << terminal.screen_text();
    }
    EXPECT_TRUE(temp_is_clean()) << what;
  }
}

// tl typed in cmd is tl.cmd, even with the program in the same folder; tl
// --undo puts back the PATH from before, once.
TEST_F(TlCmd, BareTlChangesThePathAndUndoPutsItBack) {
  const std::string folder = e2e::wine_path(e2e::windows_build_directory());
  Result got = run("", "C:\\OLD", false, "set \"PATH=" + folder + ";C:\\DOS\"\r\ntl /A C:\\X\r\n");
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.path, folder + ";C:\\DOS;C:\\X");
  // Only what this change brought in: C:\DOS was there before.
  EXPECT_TRUE(pane_shows("tl: not directories in the new PATH: 'C:\\X'; tl --undo puts back the"))
      << terminal.screen_text();

  got = run("", "C:\\OLD", false, "set \"PATH=" + folder + ";C:\\DOS\"\r\ntl /A C:\\X\r\n", " & tl --undo");
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.path, folder + ";C:\\DOS");
  EXPECT_TRUE(pane_shows("tl: PATH restored: '" + folder + ";C:\\DOS'")) << terminal.screen_text();

  got = run("", "C:\\OLD", false, "set \"PATH=" + folder + ";C:\\DOS\"\r\ntl /A C:\\X\r\n", " & tl --undo & tl --undo");
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.path, folder + ";C:\\DOS");
  EXPECT_TRUE(pane_shows("tl: nothing to undo")) << terminal.screen_text();
  EXPECT_TRUE(temp_is_clean());
}

// Undo keeps a change made by hand as the POSIX wrappers do: the first
// tl --undo names what it would lose and keeps the PATH, a second at once
// restores; and it goes back as far as the changes tl made.
TEST_F(TlCmd, UndoKeepsAChangeByHandAndStepsBackThroughEachChange) {
  const std::string changes = "call " + tl_cmd() + " /A C:\\Y\r\nset \"PATH=%PATH%;C:\\MINE\"\r\n";
  Result got = run("--undo", "C:\\OLD", false, changes);
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.path, "C:\\OLD;C:\\Y;C:\\MINE");
  EXPECT_TRUE(pane_shows_wrapped("undo would lose 'C:\\MINE'")) << terminal.screen_text();

  got = run("--undo", "C:\\OLD", false, changes + "call " + tl_cmd() + " --undo\r\n");
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.path, "C:\\OLD");
  EXPECT_TRUE(pane_shows("tl: PATH restored: 'C:\\OLD'")) << terminal.screen_text();

  const std::string three = "call " + tl_cmd() + " /A C:\\A\r\ncall " + tl_cmd() + " /A C:\\B\r\ncall " + tl_cmd() +
                            " /D C:\\OLD\r\ncall " + tl_cmd() + " --undo\r\ncall " + tl_cmd() + " --undo\r\n";
  got = run("--undo", "C:\\OLD", false, three);
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.path, "C:\\OLD");
  EXPECT_TRUE(temp_is_clean());
}

// TRELVANE_ARGUMENTS is tl.cmd's, for its own run: inherited by a direct run
// of the program, it is no command line.
TEST_F(TlCmd, ArgumentsLeftInTheEnvironmentAreNotTakenByADirectRun) {
  e2e::write_file(terminal.drive() / "do.bat", "@PATH=C:\\BEFORE");
  const std::string program = "\"" + e2e::wine_path(e2e::windows_build_directory() / "trelvane.exe") + "\"";
  const Result got = run("", "C:\\OLD", false, program + " /S\r\nexit /b %errorlevel%\r\n", "",
                         "TRELVANE_ARGUMENTS=" + e2e::shell_quote("/A C:\\EVIL"));
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.path, "C:\\OLD");
  EXPECT_TRUE(pane_shows("PATH = C:\\OLD")) << terminal.screen_text();
  EXPECT_EQ(e2e::slurp(terminal.drive() / "do.bat"), "@exit");
}

// cmd.exe echoes tl.cmd's REM with the arguments into the run's file, which
// wine's cmd never does: here the file holds that echo as cmd.exe writes
// it, and the program takes its arguments from it, quotes and "&" as they
// were, and answers in the same file.
TEST_F(TlCmd, ProgramTakesItsArgumentsFromCmdsEchoAndAnswersInTheFile) {
  const fs::path answer = terminal.drive() / "temp" / "answer";
  fs::create_directories(answer.parent_path());
  e2e::write_file(answer, "\r\n>rem #/A \"C:\\R&echo PWNED>pwned.txt\"# \r\n");
  const std::string program = "\"" + e2e::wine_path(e2e::windows_build_directory() / "trelvane.exe") + "\"";
  const Result got = run("", "C:\\OLD", false,
                         "set \"TRELVANE_BATCH=" + e2e::wine_path(answer) + "\"\r\nset \"TRELVANE_UNDO=.\"\r\n" +
                             program + " /S\r\nexit /b %errorlevel%\r\n");
  EXPECT_EQ(got.code, 0) << terminal.screen_text();
  const std::string lines = e2e::slurp(answer);
  EXPECT_EQ(lines.substr(0, lines.find("\r\n")), "PATH?C:\\OLD;C:\\R&echo PWNED>pwned.txt") << lines;
  EXPECT_NE(lines.find("\r\ntl_undo?tlu2 "), std::string::npos) << lines;
  EXPECT_FALSE(fs::exists(terminal.drive() / "elsewhere" / "pwned.txt"));
}

// A start-up script's way to a stored path: tl --use N gives the PATH that
// choosing entry N in the path menu gives, %PATH% included; an empty one
// says so and changes nothing.
TEST_F(TlCmd, UseNGivesThePathThatChoosingEntryNGives) {
  e2e::write_file(terminal.drive() / "PATH.CFG", e2e::editor_store({"C:\\ONE", "C:\\TWO", "C:\\X;%PATH%", ""}));
  start("", "C:\\OLD");
  ASSERT_TRUE(menu_takes_keys());
  terminal.send_keys({"Down"});
  std::this_thread::sleep_for(200ms);
  terminal.send_keys({"Down"});
  std::this_thread::sleep_for(200ms);
  terminal.send_keys({"Enter"});
  const Result chosen = result();
  EXPECT_EQ(chosen.code, 0);
  EXPECT_EQ(chosen.path, "C:\\X;C:\\OLD");
  const Result used = run("--use 3", "C:\\OLD");
  EXPECT_EQ(used.code, 0);
  EXPECT_EQ(used.path, chosen.path);
  const Result empty = run("--use 4", "C:\\OLD");
  EXPECT_EQ(empty.code, 1);
  EXPECT_EQ(empty.path, "C:\\OLD");
  EXPECT_TRUE(temp_is_clean());
}

}  // namespace
