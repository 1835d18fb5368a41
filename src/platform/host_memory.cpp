#include "platform/host_memory.h"

namespace tl {

HostMemory load_host_memory(const std::function<const char*(const char*)>&, const std::vector<std::string>&) {
  return HostMemory{};
}

}  // namespace tl
