#pragma once
// The command processor's substitution of environment variables in a line
// of a batch file, as do.bat met it: one pass from left to right, and no
// substituted value is read again.
//   %NAME%   the variable's value, nothing when it is unset; NAME is one or
//            more characters, none of them % = ; : \ / a blank or a
//            control, and when NAME is unset its upper-case form is tried
//            (DOS kept every name in upper case)
//   %%       one %
//   %0..%9   the batch file's parameters: do.bat has none, so nothing
// A % that starts none of these stays as it is, where DOS dropped it: a
// folder may be named "50%".

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

// The value of a variable, or nothing when it is unset.
using VariableLookup = std::function<std::optional<std::string>(const std::string& name)>;

std::string expand_percent_signs(std::string_view text, const VariableLookup& lookup);

// Whether the substitution would change `text`: it holds %NAME%, %% or %0
// to %9.
bool percent_expansion_changes(std::string_view text);

}  // namespace tl
