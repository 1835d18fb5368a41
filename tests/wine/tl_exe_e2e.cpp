// trelvane.exe under wine as a process without a console, as from a pipeline or
// a service: what goes to standard output (lines in CR LF), what goes to
// standard error, and the screens, which need a console.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/detached_process.h"
#include "support/e2e_files.h"
#include "host/virtual/machine.h"
#include "wine/side_by_side.h"

namespace {

namespace fs = std::filesystem;

class TlExeWithoutConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string reason = e2e::windows_skip_reason(); !reason.empty()) GTEST_SKIP() << reason;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(drive, ignored);
  }

  // `windows_path` goes before the PATH wine gives the program.
  e2e::ProcessResult run(const std::vector<std::string>& arguments, const std::string& windows_path = "") {
    std::map<std::string, std::string> environment = e2e::wine_environment();
    if (!windows_path.empty()) environment["WINEPATH"] = windows_path;
    environment["PATH"] = "/usr/local/bin:/usr/bin:/bin";
    environment["HOME"] = drive.string();
    environment["TRELVANE_DRIVE"] = e2e::wine_path(drive);
    std::vector<std::string> words = {e2e::windows_program().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return e2e::run_detached(words, environment, "wine");
  }

  fs::path drive = tl::make_temporary_directory("trelvane-wine-");
};

TEST_F(TlExeWithoutConsole, ScreensEndWithCode2AndTheCommandLineCommandsWork) {
  for (const char* screen : {"", "/INFO", "/E", "/Q"}) {
    const e2e::ProcessResult result = run({screen});
    EXPECT_EQ(result.exit_code, 2) << screen;
    EXPECT_NE(result.standard_error.find("tl: this screen needs a console of at least 80 columns and 24 rows, and "
                                         "there is none\r\n"),
              std::string::npos)
        << screen << ": " << result.standard_error;
    EXPECT_EQ(e2e::slurp(drive / "do.bat"), "@exit") << screen;
  }
  const e2e::ProcessResult appended = run({"/A", "C:\\X"});
  EXPECT_EQ(appended.exit_code, 0);
  const std::string batch = e2e::slurp(drive / "do.bat");
  EXPECT_EQ(batch.rfind("@PATH=", 0), 0u) << batch;
  EXPECT_EQ(batch.substr(batch.size() - 5), ";C:\\X") << batch;
}

// Windows names ignore case, as DOS's did: a new path is taken in upper
// case and /D matches without regard to case, though only a whole entry.
TEST_F(TlExeWithoutConsole, PathCommandsIgnoreCaseAsOnDos) {
  const struct {
    std::string windows_path;
    std::vector<std::string> arguments;
    std::string begins;  // what do.bat begins with; wine's own PATH follows
  } cases[] = {
      {"", {"c:\\dos;c:\\Bin"}, "@PATH=C:\\DOS;C:\\BIN"},
      {"C:\\TOOLS\\BIN;C:\\BIN", {"/D", "BIN"}, "@PATH=C:\\TOOLS\\BIN;C:\\BIN;C:\\windows"},
      {"C:\\TOOLS\\BIN;C:\\BIN", {"/D", "c:\\bin"}, "@PATH=C:\\TOOLS\\BIN;C:\\windows"},
      {"C:\\TOOLS\\BIN;C:\\BIN", {"/d", "c:\\tools\\bin"}, "@PATH=C:\\BIN;C:\\windows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    EXPECT_EQ(run(c.arguments, c.windows_path).exit_code, 0);
    const std::string batch = e2e::slurp(drive / "do.bat");
    EXPECT_EQ(batch.rfind(c.begins, 0), 0u) << batch;
  }
  EXPECT_EQ(e2e::slurp(drive / "do.bat").back(), ';') << "/D adds the \";\" at the end";
}

// Without TRELVANE_DRIVE the user's files go to %APPDATA%\Trelvane, the
// folder made at the first write; in wine's prefix that is the user's
// AppData\Roaming, which wine takes from its registry.
TEST_F(TlExeWithoutConsole, UsersFilesGoToTheRoamingAppData) {
  fs::path roaming;
  for (const auto& user : fs::directory_iterator(fs::path(TRELVANE_WINE_PREFIX) / "drive_c" / "users"))
    if (fs::is_directory(user.path() / "AppData" / "Roaming") && user.path().filename() != "Public")
      roaming = user.path() / "AppData" / "Roaming";
  ASSERT_FALSE(roaming.empty()) << "no user's AppData in the wine prefix";
  std::error_code ignored;
  fs::remove_all(roaming / "Trelvane", ignored);
  std::map<std::string, std::string> environment = e2e::wine_environment();
  environment["PATH"] = "/usr/local/bin:/usr/bin:/bin";
  environment["HOME"] = drive.string();
  const e2e::ProcessResult result =
      e2e::run_detached({e2e::windows_program().string(), "/A", "C:\\X"}, environment, "wine");
  EXPECT_EQ(result.exit_code, 0) << result.standard_error;
  const std::string batch = e2e::slurp(roaming / "Trelvane" / "do.bat");
  fs::remove_all(roaming / "Trelvane", ignored);
  EXPECT_EQ(batch.substr(batch.size() < 5 ? 0 : batch.size() - 5), ";C:\\X") << batch;
}

TEST_F(TlExeWithoutConsole, StandardOutputEndsItsLinesInCrLfAndConsoleTextGoesToStandardError) {
  const e2e::ProcessResult shown = run({"/S"});
  EXPECT_EQ(shown.exit_code, 1);
  // Wine gives a program the PATH of its own Windows.
  EXPECT_EQ(shown.standard_output.rfind("C:\\windows\\system32", 0), 0u) << shown.standard_output;
  EXPECT_EQ(shown.standard_output.find('\n'), shown.standard_output.size() - 1);
  EXPECT_EQ(shown.standard_output.substr(shown.standard_output.size() - 2), "\r\n");
  EXPECT_EQ(shown.standard_error, "\r\n Trelvane 2.3\r\n\r\n  PATH = ") << "the console's text, in text mode";

  const e2e::ProcessResult usage = run({"/?"});
  EXPECT_EQ(usage.exit_code, 1);
  EXPECT_NE(usage.standard_output.find("\r\n          TL /INFO       Advanced Path Info              \r\n"),
            std::string::npos)
      << usage.standard_output;
  EXPECT_EQ(usage.standard_output.substr(usage.standard_output.size() - 2), "\r\n");
  EXPECT_EQ(usage.standard_output.find("\n\n"), std::string::npos) << "every line feed is CR LF";

  const e2e::ProcessResult version = run({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.standard_output, "Trelvane 2.3\r\n");
  EXPECT_EQ(e2e::slurp(drive / "do.bat"), "@exit");
}

}  // namespace
