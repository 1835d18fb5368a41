// The hint after a run whose new PATH no wrapper will carry: the file, and
// the line for the start-up file of the user's shell.

#include "host/shared/wrapper_hint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "host/virtual/machine.h"

namespace tl {
namespace {

namespace fs = std::filesystem;

class TestDos : public HostDos {
 public:
  TestDos(const std::map<std::string, std::string>& settings, fs::path installed)
      : HostDos(
            {},
            [settings](const char* name) -> std::optional<std::string> {
              const auto found = settings.find(name);
              return found == settings.end() ? std::nullopt : std::optional<std::string>(found->second);
            },
            false, std::move(installed)) {}
  void require_full_screen() override {}
};

class WrapperHint : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(drive);
    fs::create_directories(share);
    std::ofstream(share / "tl.sh") << "tl() { :; }\n";
    std::ofstream(share / "tl.fish") << "function tl; end\n";
    batch("@PATH=/usr/bin");
  }
  void TearDown() override { fs::remove_all(base); }
  void batch(const std::string& bytes) { std::ofstream(drive / "do.bat", std::ios::binary) << bytes; }
  std::string hint(std::map<std::string, std::string> settings, const fs::path& installed) {
    settings.try_emplace("TRELVANE_DRIVE", drive.string());
    TestDos dos(settings, installed);
    return wrapper_hint_text(dos);
  }

  fs::path base = make_temporary_directory("trelvane-hint-");
  fs::path drive = base / "drive";
  fs::path share = base / "share" / "trelvane";
};

TEST_F(WrapperHint, NamesTheFileAndTheLineForTheUsersShell) {
  const struct {
    const char* shell;
    std::string line;
  } cases[] = {
      {"/bin/bash", "add \". " + (share / "tl.sh").string() + "\" to ~/.bashrc"},
      {"/usr/bin/zsh", "add \". " + (share / "tl.sh").string() + "\" to ~/.zshrc"},
      {"/bin/ksh", "add \". " + (share / "tl.sh").string() + "\" to ~/.kshrc"},
      {"/usr/bin/fish", "add \"source " + (share / "tl.fish").string() + "\" to ~/.config/fish/config.fish"},
      {"/bin/dash", "add \". " + (share / "tl.sh").string() + "\" to the shell's start-up file"},
  };
  for (const auto& c : cases) {
    const std::string text = hint({{"SHELL", c.shell}}, share);
    EXPECT_EQ(text.rfind("tl: the new PATH is in " + (drive / "do.bat").string() + ", but no shell will read it: ", 0),
              0u)
        << text;
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    EXPECT_NE(text.find("set TRELVANE_BATCH to it"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line";
  }
}

TEST_F(WrapperHint, SaysNothingUnderAWrapperOrWithoutANewPath) {
  EXPECT_EQ(hint({{"TRELVANE_BATCH", (drive / "do.bat").string()}}, share), "");
  batch("@exit");
  EXPECT_EQ(hint({}, share), "");
  fs::remove(drive / "do.bat");
  EXPECT_EQ(hint({}, share), "");
}

TEST_F(WrapperHint, WrapperNotInstalledBesideIsNamedInWords) {
  const std::string text = hint({{"SHELL", "/bin/bash"}}, base / "nowhere");
  EXPECT_NE(text.find("source Trelvane's tl.sh in ~/.bashrc (see tl(1), SHELL WRAPPER)"), std::string::npos) << text;
}

TEST_F(WrapperHint, NamesAreQuotedForTheShellAndTheirControlsEscaped) {
  const fs::path odd = base / "it's \x1b[2J here";
  fs::create_directories(odd);
  std::ofstream(odd / "tl.sh") << "\n";
  const std::string text = hint({{"SHELL", "/bin/sh"}}, odd);
  EXPECT_NE(text.find("\". '" + (base / "it'\\''s \\x1B[2J here").string() + "/tl.sh'\""), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace tl
