#include <gtest/gtest.h>

#include "driver/dispatch.h"
#include "platform/virtual_machine.h"

TEST(Smoke, NewPathWritesBatch) {
  tl::VirtualMachine vm;
  const int code = vm.run([](tl::Machine& m) { tl::run_trelvane(m, {"c:\\dos;c:\\bin"}); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(vm.read_drive_file("do.bat").value_or(""), "@PATH=C:\\DOS;C:\\BIN");
}
