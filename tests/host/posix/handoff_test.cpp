// The hand-off between a shell wrapper and the program on POSIX: the file
// opened, checked, emptied and unnamed at the start, the answer that reaches
// the wrapper's own descriptor, and the program's side of a run under the
// wrapper (its PATH in DOS form, its new PATH answered, tl --undo).

#include "host/shared/handoff.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "host/shared/host_dos.h"
#include "host/shared/undo_state.h"
#include "support/case_names.h"
#include "support/e2e_files.h"
#include "support/host_file_cases.h"

namespace tl {
namespace {

namespace fs = std::filesystem;
using testing::names_in;

// A wrapper's private folder and its file, which the wrapper holds open on
// a descriptor of its own, as it does before it runs the program.
class WrapperFolder {
 public:
  WrapperFolder() : folder_("handoff") {
    // The folder's mode is set outright so that the umask can't decide it: a folder others may
    // write is a ground for refusal, as the FolderOthersMayWrite case below shows.
    fs::permissions(folder_.path(), fs::perms::owner_all, fs::perm_options::replace);
    // Old text is planted so that an empty read later proves the program emptied the file, not
    // just that nobody had written to it.
    e2e::write_file(file(), "a stale answer\nfrom before\n");
    // Opened before the program runs, since the program removes the name: the descriptor keeps the
    // same file readable after that, while a new open by name would fail.
    descriptor_ = ::open(file().c_str(), O_RDWR | O_CLOEXEC);
  }
  ~WrapperFolder() { ::close(descriptor_); }
  fs::path folder() const { return folder_.path(); }
  fs::path file() const { return folder_.path() / "handoff.4242"; }
  // What the wrapper reads from its descriptor.
  std::string read() const {
    // Reads from offset 0 without moving the descriptor's offset, so a test may call it again
    // after each answer and see the whole file, up to 64 KiB. A failed read also gives empty text.
    std::string text(1 << 16, '\0');
    const ssize_t got = ::pread(descriptor_, text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
  }

 private:
  e2e::TemporaryFolder folder_;
  int descriptor_ = -1;
};

TEST(HandOffFile, ItsNameGoesAtTheStartAndTheAnswerReachesTheWrappersDescriptor) {
  WrapperFolder wrapper;
  FileFault fault;
  const auto file = open_handoff_file(wrapper.file(), fault);
  ASSERT_TRUE(file) << fault.reason;
  EXPECT_TRUE(names_in(wrapper.folder()).empty()) << "the name is removed";
  EXPECT_EQ(wrapper.read(), "") << "what an earlier run left is gone";

  // The first answer is 27 bytes, an empty PATH line and then the state, and the second is 17.
  // Were the file not cut before the second write, the last ten bytes of the first would still
  // follow it.
  ASSERT_TRUE(file->write_answer(handoff_answer(std::nullopt, "a longer first state line"), fault));
  ASSERT_TRUE(file->write_answer(handoff_answer("/usr/bin:/x", "tlu1"), fault));
  EXPECT_EQ(wrapper.read(), "/usr/bin:/x\ntlu1\n") << "a later answer replaces an earlier one whole";
}

TEST(HandOffFile, InAStickyFolderOfOthersTheUsersOwnFileIsTaken) {
  WrapperFolder wrapper;
  // Mode 1777, as /tmp has. The sticky bit keeps other users from renaming or deleting a file they
  // don't own, which sets this folder apart from the refused one with plain 0777.
  fs::permissions(wrapper.folder(), fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
  FileFault fault;
  EXPECT_TRUE(open_handoff_file(wrapper.file(), fault)) << fault.reason;
}

// One thing the program must not take for its hand-off file. The plant step gets a folder with
// nothing in it, and the reason is a part of the expected message, not all of it.
struct RefusedCase {
  const char* name;
  // Puts something in the file's place, or changes its folder.
  std::function<void(const fs::path& folder, const fs::path& file)> plant;
  std::string_view reason;
  // Set where the plant step calls chown to another account, which an ordinary user may not do;
  // such a case is skipped unless the test runs as root.
  bool needs_root = false;
};

class HandOffFileRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(HandOffFileRefused, AtOnceAndLeavesWhatIsThere) {
  if (GetParam().needs_root && ::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another account";
  WrapperFolder wrapper;
  // Clears the name the fixture made, so that the plant step can put a link, FIFO or folder there.
  // The fixture's descriptor stays open on the old file and plays no part here.
  fs::remove(wrapper.file());
  GetParam().plant(wrapper.folder(), wrapper.file());
  // Taken after planting and before the call, so that the comparison at the end shows whether a
  // refusal removed or added a name. It compares names, not contents.
  const auto before = names_in(wrapper.folder());
  FileFault fault;
  EXPECT_FALSE(open_handoff_file(wrapper.file(), fault));
  EXPECT_NE(fault.reason.find(GetParam().reason), std::string::npos) << fault.reason;
  EXPECT_EQ(names_in(wrapper.folder()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandOffFileRefused,
    ::testing::Values(RefusedCase{"Missing", [](const fs::path&, const fs::path&) {}, "No such file"},
                      RefusedCase{"SymbolicLink",
                                  [](const fs::path& folder, const fs::path& file) {
                                    // The target exists, so the refusal must come from the link
                                    // itself and not from a name that leads nowhere.
                                    e2e::write_file(folder / "target", "keep");
                                    fs::create_symlink("target", file);
                                  },
                                  "a symbolic link"},
                      RefusedCase{"Fifo", [](const fs::path&, const fs::path& file) { ::mkfifo(file.c_str(), 0600); },
                                  "not a regular file"},
                      RefusedCase{"Folder", [](const fs::path&, const fs::path& file) { fs::create_directory(file); },
                                  "not a regular file"},
                      RefusedCase{"SecondName",
                                  [](const fs::path& folder, const fs::path& file) {
                                    e2e::write_file(file, "");
                                    // The file now has two links: removing the handed name would
                                    // leave its contents reachable as "elsewhere".
                                    fs::create_hard_link(file, folder / "elsewhere");
                                  },
                                  "another name"},
                      RefusedCase{"FolderOthersMayWrite",
                                  [](const fs::path& folder, const fs::path& file) {
                                    e2e::write_file(file, "");
                                    // 0777 without the sticky bit: any user could swap the file
                                    // for another between two steps of the program.
                                    fs::permissions(folder, fs::perms::all, fs::perm_options::replace);
                                  },
                                  "other users may write its folder"},
                      RefusedCase{"AnotherAccountsFile",
                                  [](const fs::path&, const fs::path& file) {
                                    e2e::write_file(file, "");
                                    EXPECT_EQ(::chown(file.c_str(), 65534, 65534), 0);
                                  },
                                  "not a file of your own", true},
                      RefusedCase{"AnotherAccountsFolder",
                                  [](const fs::path& folder, const fs::path& file) {
                                    e2e::write_file(file, "");
                                    // The file still belongs to the user running the test and the
                                    // folder is still closed to others, so the folder's owner is
                                    // the one thing wrong.
                                    EXPECT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
                                  },
                                  "its folder belongs to another user", true}),
    testing::case_name);

// --- A descriptor the wrapper handed over ------------------------------------

// A pipe whose write end the program is handed as "/dev/fd/N", as a shell's
// command substitution gives it; the test reads the other end.
class WrapperPipe {
 public:
  WrapperPipe() {
    int ends[2];
    // Non-blocking, because the tests read while the write end is still open and nothing has been
    // sent. A blocking read would hang there; this one fails and read() gives empty text.
    EXPECT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    read_end_ = ends[0];
    write_end_ = ends[1];
  }
  ~WrapperPipe() {
    ::close(read_end_);
    // Closed here only if name() was not called. Once handed over, the number belongs to the
    // program and may already stand for another descriptor.
    if (write_end_ >= 0) ::close(write_end_);
  }
  // The program takes the write end as its own.
  std::string name() {
    // Gives the descriptor up for good, so call this once for each pipe: a second call would
    // return "/dev/fd/-1".
    const int handed = std::exchange(write_end_, -1);
    return "/dev/fd/" + std::to_string(handed);
  }
  std::string read() const {
    std::string text(1 << 16, '\0');
    // Unlike the read from the wrapper's file, this takes the bytes out of the pipe, so a second
    // call returns just what came since. Nothing sent yet and a closed write end both read as
    // empty.
    const ssize_t got = ::read(read_end_, text.data(), text.size());
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
  }

 private:
  int read_end_ = -1;
  int write_end_ = -1;
};

TEST(HandedDescriptor, TheLastAnswerGoesOnceAsTheRunEndsWithItsEndLine) {
  WrapperPipe wrapper;
  FileFault fault;
  auto file = open_handoff_file(wrapper.name(), fault);
  ASSERT_TRUE(file) << fault.reason;
  ASSERT_TRUE(file->write_answer(handoff_answer(std::nullopt, "a first state"), fault));
  // A pipe can't be emptied and rewritten as a file can, so the answer is held back and this one
  // replaces the first state before anything is sent.
  ASSERT_TRUE(file->write_answer(handoff_answer("/usr/bin:/x", "tlu3"), fault));
  EXPECT_EQ(wrapper.read(), "") << "nothing goes before the run ends";
  // Destroying the object is what sends the held answer, followed by a line with a single dot that
  // marks its end.
  file.reset();
  EXPECT_EQ(wrapper.read(), "/usr/bin:/x\ntlu3\n.\n");

  WrapperPipe refused;
  file = open_handoff_file(refused.name(), fault);
  ASSERT_TRUE(file) << fault.reason;
  ASSERT_TRUE(file->write_answer(handoff_answer("/usr/bin:/x", "tlu3"), fault));
  // An empty answer withdraws the one held before it. Not even the dot line goes out then, so the
  // reader gets nothing at all.
  ASSERT_TRUE(file->write_answer({}, fault));
  file.reset();
  EXPECT_EQ(refused.read(), "") << "a refusal after an answer leaves none";
}

TEST(HandedDescriptor, AFileWithoutANameAsKsh93GivesIsTaken) {
  e2e::TemporaryFolder folder("handed");
  // O_TMPFILE takes a folder and makes a file in it that has no name from the start. File systems
  // without support for it fail the open, and the test is skipped.
  const int handed = ::open(folder.path().c_str(), O_TMPFILE | O_RDWR, 0600);
  if (handed < 0) GTEST_SKIP() << "no unnamed files in this folder's file system";
  // A second descriptor on the same file, since the program takes over the handed one. It keeps
  // the unnamed file alive until its text is read back.
  const int reader = ::dup(handed);
  FileFault fault;
  auto file = open_handoff_file("/dev/fd/" + std::to_string(handed), fault);
  ASSERT_TRUE(file) << fault.reason;
  ASSERT_TRUE(file->write_answer(handoff_answer("/a", "tlu3"), fault));
  file.reset();
  std::string text(64, '\0');
  // The maximum with 0 turns a failed read into empty text; cast directly, -1 would become a huge
  // size. The read at offset 0 matters because the two descriptors share one file offset.
  text.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::pread(reader, text.data(), text.size(), 0))));
  EXPECT_EQ(text, "/a\ntlu3\n.\n");
  ::close(reader);
}

// One name that must be refused. The function runs inside the test, so descriptors are opened just
// before they are handed over.
struct HandedCase {
  const char* name;
  // The name the program is handed, and what stands behind it.
  std::function<std::string(const fs::path& folder)> hand;
  std::string_view reason;
};

class HandedDescriptorRefused : public ::testing::TestWithParam<HandedCase> {};

TEST_P(HandedDescriptorRefused, AtOnce) {
  e2e::TemporaryFolder folder("handed");
  FileFault fault;
  EXPECT_FALSE(open_handoff_file(GetParam().hand(folder.path()), fault));
  EXPECT_NE(fault.reason.find(GetParam().reason), std::string::npos) << fault.reason;
}

// A descriptor of the test's own, left open until the process ends.
int opened(const fs::path& file, int flags) { return ::open(file.c_str(), flags | O_CREAT, 0600); }

// The number must be 3 or more and make up the whole rest of the name: "3x" is refused, not read
// as 3. NotOpen counts on descriptor 987 being unused in the test process.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandedDescriptorRefused,
    ::testing::Values(HandedCase{"AFileWithAName",
                                 [](const fs::path& folder) {
                                   return "/dev/fd/" + std::to_string(opened(folder / "named", O_WRONLY));
                                 },
                                 "neither a pipe nor a file without a name"},
                      HandedCase{"OpenForReadingOnly",
                                 [](const fs::path&) {
                                   int ends[2];
                                   EXPECT_EQ(::pipe(ends), 0);
                                   // The first end of a pipe is the one for reading, so no answer
                                   // could be written to it.
                                   return "/dev/fd/" + std::to_string(ends[0]);
                                 },
                                 "for reading only"},
                      HandedCase{"NotOpen", [](const fs::path&) { return std::string("/dev/fd/987"); },
                                 "no descriptor"},
                      HandedCase{"AStandardStream", [](const fs::path&) { return std::string("/dev/fd/1"); },
                                 "past the three standard ones"},
                      HandedCase{"NoNumber", [](const fs::path&) { return std::string("/dev/fd/3x"); },
                                 "past the three standard ones"}),
    testing::case_name);

// --- The program's side ------------------------------------------------------

class WrappedDos : public HostDos {
 public:
  using HostDos::HostDos;
  // Does nothing, so that a test run doesn't depend on the screen it is started from.
  void require_full_screen() override {}
};

// The program as a wrapper that takes the hand-off starts it.
std::unique_ptr<WrappedDos> wrapped_dos(const std::string& batch, const fs::path& drive,
                                        std::vector<std::string> environment, std::optional<std::string> undo = "") {
  // The settings are given twice: through the lookup function below and among the environment
  // strings. The tests can then check that the DOS program doesn't get to see some of them.
  std::map<std::string, std::string> settings = {{"TRELVANE_BATCH", batch}, {"TRELVANE_DRIVE", drive.string()}};
  environment.push_back("TRELVANE_BATCH=" + batch);
  // Without a value the variable is absent from both places, which is not the same as set but
  // empty: absent means the wrapper doesn't take the hand-off.
  if (undo) {
    settings["TRELVANE_UNDO"] = *undo;
    environment.push_back("TRELVANE_UNDO=" + *undo);
  }
  // The lookup holds its own copy of the settings, as it outlives this function. It doesn't
  // consult the test process's environment, so a variable set there can't change a result.
  return std::make_unique<WrappedDos>(
      std::move(environment),
      [settings](const char* name) -> std::optional<std::string> {
        const auto found = settings.find(name);
        return found == settings.end() ? std::nullopt : std::optional<std::string>(found->second);
      },
      false, fs::path(), ShellForm::posix);
}

std::unique_ptr<WrappedDos> wrapped_dos(const WrapperFolder& wrapper, std::vector<std::string> environment,
                                        std::optional<std::string> undo = "") {
  return wrapped_dos(wrapper.file().string(), wrapper.folder() / "drive", std::move(environment), std::move(undo));
}

// Writes \do.bat as the DOS program does; a refusal ends the run.
bool write_batch(HostDos& dos, FileMode mode, std::string_view command) {
  // Stops at the first step that fails and returns false. A refused PATH comes out as a
  // ProgramExit thrown through this function, not as false.
  FileFault fault;
  const auto file = dos.open_file("\\do.bat", mode, fault);
  return file && file->write(command.data(), command.size()) && file->close();
}

TEST(ProgramUnderTheWrapper, SeesItsPathInDosFormAndAnswersItsNewPathInTheShells) {
  WrapperFolder wrapper;
  // Never created, and part of the old PATH as well as the new one; see the warning at the end of
  // this test.
  const fs::path missing = wrapper.folder() / "missing";
  auto dos = wrapped_dos(wrapper, {"PATH=/usr/bin:" + missing.string(), "HOME=/h"});
  EXPECT_EQ(dos->environment_variable("PATH"), "/usr/bin;" + missing.string());
  for (const std::string& entry : dos->environment_strings())
    EXPECT_NE(entry.rfind("TRELVANE_UNDO=", 0), 0u) << "the undo state is no variable of the DOS program's";

  // The same order in each run: the Reset write comes first and leaves no answer here, then the
  // Handover write carries the command whose PATH is answered.
  ASSERT_TRUE(write_batch(*dos, FileMode::Reset, "@exit"));
  EXPECT_TRUE(names_in(wrapper.folder()).empty());
  EXPECT_EQ(wrapper.read(), "");

  // The command is turned into the shell's form: semicolons become colons, %HOME% becomes /h and
  // the trailing spaces go, so the last entry is "/h/bin".
  ASSERT_TRUE(write_batch(*dos, FileMode::Handover, "@PATH=/usr/bin;" + missing.string() + ";%HOME%/bin   "));
  const std::string answer = wrapper.read();
  const std::string new_path = "/usr/bin:" + missing.string() + ":/h/bin";
  ASSERT_EQ(answer.substr(0, new_path.size() + 1), new_path + "\n");
  // The answer is the PATH, a line end, the state and a line end. For "/a\ntlu2\n", 8 bytes with a
  // PATH of 2, the state starts at 3 and is 8 - 2 - 2 = 4 long.
  const UndoState state = decode_undo_state(answer.substr(new_path.size() + 1, answer.size() - new_path.size() - 2));
  EXPECT_EQ(state.steps, (std::vector<UndoStep>{{"/usr/bin:" + missing.string(), new_path}}));
  // Only the entry this change added is named. The other missing directory was in the PATH before,
  // so the warning leaves it out.
  EXPECT_EQ(dos->take_warning(),
            "tl: not directories in the new PATH: '/h/bin'; tl --undo puts back the PATH from before");
}

TEST(ProgramUnderTheWrapper, ARefusalLeavesTheAnswerEmptyAndEndsWithExitCode2) {
  WrapperFolder wrapper;
  // V holds a carriage return, which reaches the new PATH through %V%. The answer is split by
  // lines, so such an entry can't be handed over; the message shows it as \x0D.
  auto dos = wrapped_dos(wrapper, {"PATH=/usr/bin", "V=/a\rb"});
  ASSERT_TRUE(write_batch(*dos, FileMode::Reset, "@exit"));
  try {
    write_batch(*dos, FileMode::Handover, "@PATH=/usr/bin;%V%");
    FAIL() << "the new PATH was taken";
  } catch (const ProgramExit& end) {
    EXPECT_EQ(end.code, 2);
    EXPECT_EQ(end.message,
              "tl: PATH unchanged: the entry '/a\\x0Db' of the new PATH holds a line end, which would "
              "split it");
  }
  EXPECT_EQ(wrapper.read(), "");
  EXPECT_EQ(dos->take_warning(), "");
}

TEST(ProgramUnderTheWrapper, AnotherRunForgetsARefusedUndosQuestionAndAChangeToNothingAnswersNothing) {
  WrapperFolder wrapper;
  UndoState state;
  state.steps = {UndoStep{"/a", "/a:/b"}};
  // The recorded question is about a PATH that differs from the one the last step left, "/a:/b".
  state.asked = ShellPath("/a:/b:/c");
  auto dos = wrapped_dos(wrapper, {"PATH=/a:/b:/c"}, encode_undo_state(state));
  ASSERT_TRUE(write_batch(*dos, FileMode::Reset, "@exit"));
  state.asked.reset();
  // The Reset write alone answers here, because the state changed. The PATH line is empty: there
  // is a new state to keep but no new PATH.
  EXPECT_EQ(wrapper.read(), "\n" + encode_undo_state(state) + "\n");

  WrapperFolder second;
  auto same = wrapped_dos(second, {"PATH=/a:/b"}, encode_undo_state(state));
  ASSERT_TRUE(write_batch(*same, FileMode::Reset, "@exit"));
  // The trailing semicolon adds no entry, so this is "/a:/b" again. The state has no question left
  // to forget either, and nothing is answered.
  ASSERT_TRUE(write_batch(*same, FileMode::Handover, "@PATH=/a;/b;"));
  EXPECT_EQ(second.read(), "") << "the PATH as it was is no change";
}

TEST(ProgramUnderTheWrapper, UndoAnswersThePathBeforeAndTheStateWithoutTheStep) {
  WrapperFolder wrapper;
  UndoState state;
  // A step holds the PATH before and after a change. The current PATH equals the second, so the
  // undo can go straight back to "/a".
  state.steps = {UndoStep{"/a", "/a:/b"}};
  auto dos = wrapped_dos(wrapper, {"PATH=/a:/b"}, encode_undo_state(state));
  try {
    // Ends the run by throwing even when it succeeds, with code 0; returning normally would be the
    // failure.
    dos->undo_last_change();
    FAIL() << "the undo did not end the run";
  } catch (const ProgramExit& end) {
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.message, "tl: PATH restored: '/a'");
  }
  EXPECT_EQ(wrapper.read(), "/a\ntlu2\n");
  EXPECT_TRUE(names_in(wrapper.folder()).empty());
}

TEST(ProgramUnderTheWrapper, BesideTheWrappersCopyOfItsPathTheAnswerHoldsThePathOnce) {
  e2e::TemporaryFolder drive("drive");
  WrapperPipe change;
  // TRELVANE_SET is the wrapper's copy of its PATH. Its presence changes the form of the state:
  // the tests below expect "tlu3" and no PATH text in it.
  auto dos = wrapped_dos(change.name(), drive.path(), {"PATH=/a:/b", "TRELVANE_SET="});
  for (const std::string& entry : dos->environment_strings())
    EXPECT_NE(entry.rfind("TRELVANE_SET=", 0), 0u) << "the copy is no variable of the DOS program's";
  ASSERT_TRUE(write_batch(*dos, FileMode::Reset, "@exit"));
  ASSERT_TRUE(write_batch(*dos, FileMode::Handover, "@PATH=/a;/b;/c"));
  // The answer goes to a pipe, so it is sent when the program object is destroyed; a read before
  // this line would find nothing.
  dos.reset();
  EXPECT_EQ(change.read(), "/a:/b:/c\ntlu3 : . 2,0\n.\n");

  WrapperPipe undo;
  // The next run gets what the first one answered: its PATH, the copy equal to it, and the state
  // line without the closing dot. The undo must rebuild "/a:/b" from these.
  auto next = wrapped_dos(undo.name(), drive.path(), {"PATH=/a:/b:/c", "TRELVANE_SET=/a:/b:/c"}, "tlu3 : . 2,0");
  EXPECT_THROW(next->undo_last_change(), ProgramExit);
  // The exception has ended the undo, but the answer still waits for the object's end.
  next.reset();
  EXPECT_EQ(undo.read(), "/a:/b\ntlu3\n.\n");
}

TEST(ProgramUnderTheWrapper, WithoutAWrapperThatTakesTheHandOffUndoHasNothingToWorkOn) {
  WrapperFolder wrapper;
  // A wrapper that reads do.bat's line hands over no undo state: the file
  // is do.bat then, and the PATH is left as it is.
  auto dos = wrapped_dos(wrapper, {"PATH=/a:/b"}, std::nullopt);
  EXPECT_FALSE(dos->hands_off());
  // Still with the shell's colon, where a run under a wrapper that takes the hand-off shows
  // semicolons.
  EXPECT_EQ(dos->environment_variable("PATH"), "/a:/b");
  try {
    dos->undo_last_change();
    FAIL() << "the undo did not end the run";
  } catch (const ProgramExit& end) {
    EXPECT_EQ(end.code, 2);
    EXPECT_NE(end.message.find("--undo needs the shell wrapper"), std::string::npos) << end.message;
  }
  // The name is still there: the file is unnamed at the start only when it serves as the hand-off.
  EXPECT_EQ(names_in(wrapper.folder()), std::set<std::string>{"handoff.4242"});
}

}  // namespace
}  // namespace tl
