#include "driver/host_main.h"

#include <gtest/gtest.h>

#include "host/virtual/machine.h"

namespace tl {
namespace {

// The contract asks for what run_on_host uses, no more.
struct NoMachine {
  void finish(bool) {}
};
struct MachineWithoutGiveBack : Machine {
  using Machine::Machine;
};
static_assert(HostMachine<VirtualMachine>);
static_assert(!HostMachine<NoMachine>, "a host's machine is a DOS machine");
static_assert(!HostMachine<MachineWithoutGiveBack>, "a host's machine can be given back");

TEST(RunOnHost, GivesTheHostBackOnceAfterARunThatEndsWell) {
  VirtualMachine vm;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_on_host(vm, HostCommandLine{{}, true}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(vm.finishes, 1);
  EXPECT_FALSE(vm.finished_with_fault);
}

TEST(RunOnHost, TellsTheHostOfAFaultAndPutsItsMessageOnStandardErrorAsOneLine) {
  VirtualMachine vm;
  vm.dos.full_screen = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_on_host(vm, HostCommandLine{{"/Q"}, false}), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tl: this screen needs a terminal of at least 80 columns and 24 rows\n");
  EXPECT_EQ(vm.finishes, 1);
  EXPECT_TRUE(vm.finished_with_fault);
}

}  // namespace
}  // namespace tl
