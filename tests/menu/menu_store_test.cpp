#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "driver/dispatch.h"
#include "menu/menu_store.h"
#include "support/menu_fixtures.h"
#include "host/virtual/machine.h"

namespace tl {
namespace {

using testing::editor_slot;
using testing::editor_store;
using testing::short_slot;
using testing::short_store;

const std::string blank_store = editor_store({});

int run_editor(VirtualMachine& vm, Machine& machine) {
  return vm.run([&machine](Machine&) { run_trelvane(machine, {"/E"}); });
}

// A save that failed names the file that keeps the editor's text, and
// tl --import of that file saves what the editor would have saved.
void expect_text_kept_for_import(VirtualMachine& vm, const std::string& would_have_saved) {
  const std::string said = vm.standard_error;
  const std::string kept_in = "; the editor's text is kept in " + vm.drive_path("PATH.CFG.unsaved").string() +
                              " (tl --import " + vm.drive_path("PATH.CFG.unsaved").string() + " saves it)";
  ASSERT_TRUE(said.ends_with(kept_in)) << said;
  const HostCommandLine import = read_host_command_line({"--import", vm.drive_path("PATH.CFG.unsaved").string()});
  EXPECT_EQ(vm.run([&](Machine& m) { run_trelvane_on_host(m, import); }), 0) << vm.standard_error;
  EXPECT_EQ(vm.read_drive_file("PATH.CFG"), would_have_saved);
}

TEST(MenuStore, SavingWithoutAFileCreatesTwentyBlankEntries) {
  for (const KeyCode key : {key::F10, key::Esc}) {
    VirtualMachine vm;
    vm.press(key);
    EXPECT_EQ(vm.run([](Machine& m) { run_trelvane(m, {}); }), 0);
    const auto saved = vm.read_drive_file("PATH.CFG");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 1600u);
    EXPECT_EQ(*saved, blank_store);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
  }
}

TEST(MenuStore, LoadingKeepsWhatTheFileHolds) {
  const std::string tail = "\x01\x02\x03\x04\x05\x06\x07\x08\x09";
  const struct {
    const char* name;
    std::string file;
    std::string saved;
  } cases[] = {
      {"bytes 71-79 written back", editor_slot("C:\\DOS", tail) + blank_store.substr(80),
       editor_slot("C:\\DOS", tail) + blank_store.substr(80)},
      {"a short text padded", short_slot("C:\\DOS") + short_store({}).substr(80),
       editor_slot("C:\\DOS") + blank_store.substr(80)},
      {"800 bytes fill slots 0-9", editor_store({"A", "B"}).substr(0, 800), editor_store({"A", "B"})},
      {"an empty file", "", blank_store},
      {"only the first 1600 bytes", editor_store({"A"}) + "more bytes", editor_store({"A"})},
      {"75 characters cut to 70", short_slot(std::string(70, 'A') + "BCDEF") + short_store({}).substr(80),
       editor_slot(std::string(70, 'A'), std::string("CDEF") + std::string(5, '\0')) + blank_store.substr(80)},
      // A slot without a NUL: its text is the slot's 80 bytes, cut to 70 by
      // the editor, which writes the NUL at byte 70 and keeps bytes 71-79.
      {"no NUL in the slot", std::string(80, 'Q') + blank_store.substr(80),
       std::string(70, 'Q') + '\0' + std::string(9, 'Q') + blank_store.substr(80)},
      // Bytes outside 0x20-0x7E are loaded and saved unchanged.
      {"a byte outside 0x20-0x7E", editor_slot("C:\\D\x82S") + blank_store.substr(80),
       editor_slot("C:\\D\x82S") + blank_store.substr(80)},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    vm.write_drive_file("PATH.CFG", c.file);
    vm.press(key::Esc);
    EXPECT_EQ(run_editor(vm, vm), 0) << c.name;
    EXPECT_EQ(vm.read_drive_file("PATH.CFG"), c.saved) << c.name;
  }
}

// A DOS whose PATH.CFG cannot be created, written or closed.
class FaultyDos : public VirtualDos {
 public:
  enum class Fault { Create, Write, Close };
  FaultyDos(const VirtualDos& dos, Fault fault) : VirtualDos(dos.drive), fault_(fault) {}

  std::unique_ptr<DosFile> open_file(std::string_view name, FileMode mode, FileFault& fault) override {
    auto file = VirtualDos::open_file(name, mode, fault);
    if (mode == FileMode::Read || name != "\\PATH.CFG") return file;
    if (fault_ == Fault::Create) return nullptr;
    return std::make_unique<FaultyFile>(std::move(file), fault_);
  }

 private:
  class FaultyFile : public DosFile {
   public:
    FaultyFile(std::unique_ptr<DosFile> file, Fault fault) : file_(std::move(file)), fault_(fault) {}
    std::size_t read(void* buffer, std::size_t size) override { return file_->read(buffer, size); }
    bool write(const void* buffer, std::size_t size) override {
      if (fault_ == Fault::Write) return file_->write(buffer, size / 2) && false;  // the disk is full
      return file_->write(buffer, size);
    }
    bool seek(long offset) override { return file_->seek(offset); }
    long tell() override { return file_->tell(); }
    bool close() override { return fault_ == Fault::Close ? false : file_->close(); }

   private:
    std::unique_ptr<DosFile> file_;
    Fault fault_;
  };
  Fault fault_;
};

TEST(MenuStore, AStoreThatCannotBeSavedIsReportedAndTheOldFileStaysWhole) {
  const std::string old_store = editor_store({"C:\\DOS", "C:\\UTIL"});
  for (const auto fault : {FaultyDos::Fault::Create, FaultyDos::Fault::Write, FaultyDos::Fault::Close}) {
    VirtualMachine vm;
    vm.write_drive_file("PATH.CFG", old_store);
    FaultyDos dos(vm.dos, fault);
    Machine machine(vm.screen, vm.console, vm.keyboard, dos);
    vm.type("X");
    vm.press({key::F10, key::Space});
    EXPECT_EQ(run_editor(vm, machine), 2);
    EXPECT_FALSE(vm.script_ran_out);
    EXPECT_EQ(vm.console.standard_output, "\n\n Could Not Open Configuration ..press any key\n\n\n  Aborted ...\n");
    EXPECT_TRUE(vm.standard_error.starts_with("tl: the stored paths were not saved: cannot write " +
                                              vm.drive_path("PATH.CFG").string()))
        << vm.standard_error;
    EXPECT_EQ(vm.read_drive_file("PATH.CFG"), old_store);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
    EXPECT_EQ(vm.screen.text(3, 7, 10), std::string(10, ' '));  // the screen was cleared
    expect_text_kept_for_import(vm, editor_store({"X", "C:\\UTIL"}));
  }
}

TEST(MenuStore, AReadOnlyStoreIsNotChangedAndTheSaveFailureIsShown) {
  const std::string old_store = editor_store({"C:\\DOS"});
  VirtualMachine vm;
  vm.write_drive_file("PATH.CFG", old_store);
  namespace fs = std::filesystem;
  fs::permissions(vm.drive_path("PATH.CFG"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  vm.type("X");
  vm.press({key::F10, key::Space});
  EXPECT_EQ(run_editor(vm, vm), 2);
  EXPECT_EQ(vm.console.standard_output, "\n\n Could Not Open Configuration ..press any key\n\n\n  Aborted ...\n");
  EXPECT_EQ(vm.read_drive_file("PATH.CFG"), old_store);
  // A second refusal keeps its text beside the first one's.
  vm.type("Y");
  vm.press({key::F10, key::Space});
  EXPECT_EQ(run_editor(vm, vm), 2);
  EXPECT_EQ(vm.read_drive_file("PATH.CFG.unsaved"), "X\n" + std::string(19, '\n'));
  EXPECT_EQ(vm.read_drive_file("PATH.CFG.unsaved.2"), "Y\n" + std::string(19, '\n'));
}

// Only a missing store is a first run. One that is there but cannot be read
// is left as it is: no blank editor, one line naming it and why, exit code 2.
TEST(MenuStore, AStoreThatIsThereButCannotBeReadIsNeverReplaced) {
  testing::expect_store_left_as_it_is(
      [](const std::filesystem::path& path) { std::filesystem::create_directory(path); }, "not a regular file",
      std::filesystem::file_type::directory);
}

// The keys of a run during which another run saves the store: the other
// save happens just before this run's F10 arrives.
class KeysWithAnotherRun : public Keyboard {
 public:
  KeysWithAnotherRun(VirtualKeyboard& keys, std::function<void()> other_run)
      : keys_(keys), other_run_(std::move(other_run)) {}
  bool key_waiting() override { return keys_.key_waiting(); }
  KeyCode read_key() override {
    const KeyCode key = keys_.read_key();
    if (key == key::F10 && other_run_) std::exchange(other_run_, nullptr)();
    return key;
  }
  void flush() override { keys_.flush(); }
  void wait_for_input() override { keys_.wait_for_input(); }
  bool mouse_reset() override { return keys_.mouse_reset(); }
  void set_mouse_position(int row, int column) override { keys_.set_mouse_position(row, column); }
  MouseStatus mouse_status() override { return keys_.mouse_status(); }
  void set_mouse_reporting(bool on) override { keys_.set_mouse_reporting(on); }

 private:
  VirtualKeyboard& keys_;
  std::function<void()> other_run_;
};

TEST(MenuStore, ASaveNeverDropsWhatAnotherRunSavedMeanwhile) {
  const std::string theirs = editor_store({"THEIRS"});
  for (const bool first_run : {false, true}) {
    SCOPED_TRACE(first_run ? "no store when this run began" : "a store when this run began");
    VirtualMachine vm;
    if (!first_run) vm.write_drive_file("PATH.CFG", editor_store({"C:\\DOS"}));
    KeysWithAnotherRun keys(vm.keyboard, [&] {
      HostDrive other(vm.drive_path(""), vm.current_path(""));
      FileFault fault;
      auto file = other.open("\\PATH.CFG", FileMode::Write, fault);
      ASSERT_TRUE(file && file->write(theirs.data(), theirs.size()) && file->close());
    });
    Machine machine(vm.screen, vm.console, keys, vm.dos);
    vm.type("MINE");
    vm.press(key::F10);
    EXPECT_EQ(run_editor(vm, machine), 2);
    EXPECT_TRUE(vm.standard_error.starts_with(
        "tl: the stored paths were not saved: " + vm.drive_path("PATH.CFG").string() +
        " was changed by another program since this run read it; run tl /E again to edit it as it is now; "))
        << vm.standard_error;
    EXPECT_EQ(vm.read_drive_file("PATH.CFG"), theirs);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
    expect_text_kept_for_import(vm, editor_store({"MINE"}));
  }
}

TEST(MenuStore, TheEntryTablePointsAtTheTwentySlots) {
  MenuStore store;
  build_entry_table(store);
  for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(store.entries[i], &store.slots[i]);
  EXPECT_EQ(store.entries[20], nullptr);
}

TEST(MenuStore, AnEntrysTextEndsAtItsNulOrAtTheSlotsEnd) {
  MenuEntry entry{};
  EXPECT_EQ(entry_text(entry), "");
  entry.fill('A');
  EXPECT_EQ(entry_text(entry), std::string(80, 'A'));
  entry[6] = 0;
  EXPECT_EQ(entry_text(entry), "AAAAAA");
}

}  // namespace
}  // namespace tl
