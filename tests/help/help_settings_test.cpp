#include "help/help_settings.h"

#include <gtest/gtest.h>

#include "host/virtual/machine.h"

namespace tl {
namespace {

TEST(HelpSettings, StartUpValues) {
  VirtualMachine vm;
  WindowKit kit(vm);
  HelpSettings help;
  set_up_program_help(kit, help, path_menu_help_category);
  EXPECT_TRUE(help.defined);
  EXPECT_EQ(help.file_name, "PATH.HLP");
  EXPECT_EQ(help.hot_key, key::F1);
  EXPECT_EQ(help.window_attr, 0x4E);
  EXPECT_EQ(help.text_attr, 0x4F);
  EXPECT_EQ(help.selection_attr, 0x4F);
  EXPECT_EQ(help.bar_attr, 0x4F);
  EXPECT_FALSE(help.open_routine);
  EXPECT_EQ(std::vector<int>(
                {help.top, help.left, help.bottom, help.right, static_cast<int>(help.border_style), help.show_title}),
            std::vector<int>({1, 1, 23, 78, 0, 1}));
  EXPECT_EQ(kit.help_category(), 1);
  EXPECT_TRUE(kit.hot_key_bound(key::F1));
}

TEST(HelpSettings, NothingBeforeDefineHelp) {
  VirtualMachine vm;
  WindowKit kit(vm);
  HelpSettings help;
  EXPECT_FALSE(define_help_window(help, 0, 0, 24, 79, BorderStyle::DoubleLine, false));
  set_help_category(kit, help, 7);
  EXPECT_EQ(kit.help_category(), 0);
  EXPECT_EQ(std::vector<int>(
                {help.top, help.left, help.bottom, help.right, static_cast<int>(help.border_style), help.show_title}),
            std::vector<int>({3, 8, 21, 71, 0, 1}));
  EXPECT_EQ(kit.hot_key_count(), 0u) << "F1 reaches the screens as an ordinary key";
}

TEST(HelpSettings, SecondDefinitionKeepsOneBindingAndRecordsTheNameInUpperCase) {
  VirtualMachine vm;
  WindowKit kit(vm);
  HelpSettings help;
  set_up_program_help(kit, help, 1);
  define_help(kit, help, "other.hlp", key::F1, 0x1E, 0x1F, 0x1F, 0x70, nullptr);
  EXPECT_EQ(kit.hot_key_count(), 1u);
  EXPECT_EQ(help.file_name, "OTHER.HLP");
  EXPECT_EQ(help.window_attr, 0x1E);
}

TEST(HelpSettings, CategoryStoredInTheActiveWindowComesBackWhenAWindowAboveCloses) {
  VirtualMachine vm;
  WindowKit kit(vm);
  HelpSettings help;
  set_up_program_help(kit, help, 1);
  ASSERT_TRUE(kit.open_window(Rect{1, 2, 23, 77}, BorderStyle::DoubleLine, 0x7B, 0x7B));
  set_help_category(kit, help, 2);
  ASSERT_TRUE(kit.open_window(Rect{5, 5, 10, 30}, BorderStyle::SingleLine, 0x1F, 0x1F));
  set_help_category(kit, help, 5);
  kit.close_window();
  EXPECT_EQ(kit.help_category(), 2);
}

TEST(HelpSettings, WindowWithoutACategoryLeavesTheCurrentOne) {
  VirtualMachine vm;
  WindowKit kit(vm);
  HelpSettings help;
  set_up_program_help(kit, help, 1);
  ASSERT_TRUE(kit.open_window(Rect{1, 2, 23, 77}, BorderStyle::DoubleLine, 0x7B, 0x7B));
  ASSERT_TRUE(kit.open_window(Rect{5, 5, 10, 30}, BorderStyle::SingleLine, 0x1F, 0x1F));
  set_help_category(kit, help, 3);
  kit.close_window();
  EXPECT_EQ(kit.help_category(), 3);
}

}  // namespace
}  // namespace tl
