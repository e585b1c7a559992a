#pragma once

#include <string>

// printf into a std::string; messages are printf-style format strings.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
