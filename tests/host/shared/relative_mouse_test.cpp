#include "host/shared/relative_mouse.h"

#include <gtest/gtest.h>

namespace tl {
namespace {

TEST(RelativeMouse, MovementCountsFromWhereTheProgramPutTheMouse) {
  RelativeMouse mouse;
  EXPECT_FALSE(mouse.changed());
  mouse.set_position(12, 40);
  mouse.pointer_at(3, 70);  // the first report is where the movement counts from
  EXPECT_TRUE(mouse.changed());
  MouseStatus status = mouse.status();
  EXPECT_EQ(status.row, 12);
  EXPECT_EQ(status.column, 40);
  EXPECT_FALSE(mouse.changed());

  mouse.pointer_at(1, 74);
  status = mouse.status();
  EXPECT_EQ(status.row, 10);
  EXPECT_EQ(status.column, 44);

  mouse.set_position(12, 40);  // from the pointer's place now
  EXPECT_EQ(mouse.status().row, 12);
  mouse.button_released(0, 4, 74);
  mouse.button_released(1, 4, 74);
  mouse.button_released(0, 4, 74);
  status = mouse.status();
  EXPECT_EQ(status.row, 15);
  EXPECT_EQ(status.left_releases, 2);
  EXPECT_EQ(status.right_releases, 1);
  EXPECT_EQ(mouse.status().left_releases, 0) << "releases are counted once";
}

}  // namespace
}  // namespace tl
