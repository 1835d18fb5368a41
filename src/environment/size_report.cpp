#include "environment/size_report.h"

namespace tl {

void show_size_report(WindowKit& kit, std::string&) {
  kit.machine().dos().fail("tl: the size report is not built yet");
}

}  // namespace tl
