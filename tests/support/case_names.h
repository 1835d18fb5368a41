#pragma once
// Names for the cases of a parameterised test. Each case carries a name of
// its own (letters and digits), so that a test's name says which case it
// runs and stays the same from one build to the next:
//
//   INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::Values(...), testing::case_name);

#include <gtest/gtest.h>

#include <string>

namespace tl::testing {

inline constexpr auto case_name = [](const auto& info) { return std::string(info.param.name); };

}  // namespace tl::testing
