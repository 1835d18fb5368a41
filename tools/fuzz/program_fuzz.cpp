// libFuzzer target: the whole program on the virtual machine over an
// arbitrary PATH.CFG, PATH variable, memory image and key script.
//
// The input: byte 0 picks the command line, byte 1 the length of PATH.CFG
// in units of 8 bytes (0: no file), byte 2 the length of the PATH variable,
// byte 3 the number of steps in the key script; then PATH.CFG, the PATH,
// the key script (one byte a step, an index into the table of steps), and
// what is left (up to 512 bytes) is the memory that the program's own PSP
// and the blocks around it are made of.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/dispatch.h"
#include "host/virtual/machine.h"

namespace {

using namespace tl;

constexpr std::array<const char*, 12> command_lines = {
    "", "/E", "/Q", "/INFO", "/SIZE", "/S", "/A", "/D", "c:\\dos;c:\\bin", "?", "UTILS", "/e/q"};

enum class Action { Key, MouseUp, MouseDown, MouseLeft, MouseRight, LeftButton, RightButton, Pause };
struct Step {
  Action action;
  KeyCode key;
};

constexpr std::array<Step, 48> steps = {{
    {Action::Key, key::Up},       {Action::Key, key::Down},      {Action::Key, key::Left},
    {Action::Key, key::Right},    {Action::Key, key::Home},      {Action::Key, key::End},
    {Action::Key, key::PgUp},     {Action::Key, key::PgDn},      {Action::Key, key::Enter},
    {Action::Key, key::Esc},      {Action::Key, key::F1},        {Action::Key, key::F10},
    {Action::Key, key::Tab},      {Action::Key, key::ShiftTab},  {Action::Key, key::Ins},
    {Action::Key, key::Del},      {Action::Key, key::Backspace}, {Action::Key, key::CtrlBackspace},
    {Action::Key, key::CtrlLeft}, {Action::Key, key::CtrlRight}, {Action::Key, key::CtrlHome},
    {Action::Key, key::CtrlEnd},  {Action::Key, key::CtrlR},     {Action::Key, key::CtrlT},
    {Action::Key, key::CtrlU},    {Action::Key, key::CtrlY},     {Action::Key, key::CtrlEnter},
    {Action::Key, 0x1E61},        {Action::Key, 0x2064},         {Action::Key, 0x2B5C},
    {Action::Key, 0x273B},        {Action::Key, 0x3920},         {Action::Key, 0x0082},
    {Action::Key, 0x0300},        {Action::Key, 0x1F53},         {Action::Key, 0x2E43},
    {Action::MouseUp, 0},         {Action::MouseDown, 0},        {Action::MouseLeft, 0},
    {Action::MouseRight, 0},      {Action::LeftButton, 0},       {Action::RightButton, 0},
    {Action::Pause, 0},           {Action::Key, 0x3C00},         {Action::Key, 0x5200},
    {Action::Key, key::Enter},    {Action::Key, key::Down},      {Action::Key, 0x1C00},
}};

void script(VirtualMachine& vm, const Step& step) {
  switch (step.action) {
    case Action::Key: vm.press(step.key); break;
    case Action::MouseUp: vm.move_mouse(-3, 0); break;
    case Action::MouseDown: vm.move_mouse(3, 0); break;
    case Action::MouseLeft: vm.move_mouse(0, -5); break;
    case Action::MouseRight: vm.move_mouse(0, 5); break;
    case Action::LeftButton: vm.release_mouse_button(0); break;
    case Action::RightButton: vm.release_mouse_button(1); break;
    case Action::Pause: vm.pause(); break;
  }
}

constexpr std::size_t memory_bytes = 512;
constexpr std::uint16_t memory_segment = 0x0100;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t store_size = static_cast<std::size_t>(data[1]) * 8;
  const std::size_t path_size = data[2];
  const std::size_t step_count = data[3];
  std::size_t at = 4;
  if (size < at + store_size + path_size + step_count) return 0;

  VirtualMachine vm;
  if (data[1] != 0) vm.write_drive_file("PATH.CFG", std::string(reinterpret_cast<const char*>(data + at), store_size));
  at += store_size;
  vm.dos.environment = {"PATH=" + std::string(reinterpret_cast<const char*>(data + at), path_size)};
  at += path_size;
  for (std::size_t i = 0; i < step_count; ++i) script(vm, steps[data[at + i] % steps.size()]);
  at += step_count;
  for (std::size_t i = 0; at + i < size && i < memory_bytes; ++i)
    vm.dos.memory.poke_byte(RealModeMemory::address(memory_segment, 0) + static_cast<std::uint32_t>(i), data[at + i]);
  vm.dos.psp_segment = memory_segment + 0x10;

  std::vector<std::string> words = {command_lines[data[0] % command_lines.size()]};
  if (data[0] & 0x80) words.emplace_back("c:\\util");
  vm.run([&](Machine& machine) { run_trelvane(machine, words); });
  return 0;
}
