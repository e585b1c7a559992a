#pragma once

#include <string>
#include <string_view>

// printf into a std::string; messages are printf-style format strings.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A byte below 0x20 or 0x7F as "\xNN": a name or a text from a file never steers the terminal.
inline bool IsControlByte(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}
// Writes the escape of a control byte at out (4 characters) and returns the end.
char* EscapeControlByte(char c, char* out);
// text with every control byte escaped.
std::string EscapeControlBytes(std::string_view text);
