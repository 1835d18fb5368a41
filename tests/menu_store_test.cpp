#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "driver/dispatch.h"
#include "menu/menu_store.h"
#include "menu_fixtures.h"
#include "platform/virtual_machine.h"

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

  std::unique_ptr<DosFile> open_file(std::string_view name, FileMode mode) override {
    auto file = VirtualDos::open_file(name, mode);
    if (mode != FileMode::Write || name != "\\PATH.CFG") return file;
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
    EXPECT_EQ(run_editor(vm, machine), 0);
    EXPECT_FALSE(vm.script_ran_out);
    EXPECT_EQ(vm.console.standard_output,
              "\n\n Could Not Open Configuration ..press any key\n\n\n  Aborted ...\n");
    EXPECT_EQ(vm.read_drive_file("PATH.CFG"), old_store);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
    EXPECT_EQ(vm.screen.text(3, 7, 10), std::string(10, ' '));  // the screen was cleared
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
