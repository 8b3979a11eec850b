// Percent-encoding of request targets.
#pragma once
#include <string>

// Copies ASCII letters, digits and "-", ".", "/", "_", "~"; every other byte
// becomes "%" and two upper-case hexadecimal digits, whatever the locale.
std::string url_encode(const std::string& target);
