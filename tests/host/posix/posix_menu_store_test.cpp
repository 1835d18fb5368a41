// The stored paths on POSIX: a FIFO as PATH.CFG, and a store the user may
// not read.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "driver/dispatch.h"
#include "support/menu_fixtures.h"
#include "support/ordinary_user.h"
#include "host/virtual/machine.h"

namespace tl {
namespace {

using testing::editor_store;

// Opened the ordinary way, a FIFO would hold the program at its start.
TEST(PosixMenuStore, AFifoIsNeverWaitedOnNorReplaced) {
  testing::expect_store_left_as_it_is(
      [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a regular file",
      std::filesystem::file_type::fifo);
}

TEST(PosixMenuStore, AStoreThisUserMayNotReadIsLeftByteForByte) {
  namespace fs = std::filesystem;
  const std::string old_store = editor_store({"C:\\DOS"});
  VirtualMachine vm;
  testing::open_to_ordinary_user(vm.drive_path(""));
  vm.write_drive_file("PATH.CFG", old_store);
  fs::permissions(vm.drive_path("PATH.CFG"), fs::perms::none);
  vm.press(key::Esc);
  const std::optional<bool> refused = testing::as_ordinary_user([&] {
    const int code = vm.run([](Machine& m) { run_trelvane(m, {}); });
    return code == 2 && vm.standard_error.find(": Permission denied; the file is left as it is") != std::string::npos;
  });
  if (!refused) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_TRUE(*refused);
  EXPECT_EQ(fs::status(vm.drive_path("PATH.CFG")).permissions(), fs::perms::none);
  fs::permissions(vm.drive_path("PATH.CFG"), fs::perms::owner_read);
  EXPECT_EQ(vm.read_drive_file("PATH.CFG"), old_store);
}

}  // namespace
}  // namespace tl
