/*
 * Builds message strings in two formatting passes and rewrites control bytes as visible escapes.
 */
#include "streams/Format.h"

#include <cstdarg>
#include <cstdio>

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up its argument list, so it gets a copy and args stays fresh for the writing
    // pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // A negative length, an encoding error, yields an empty string.
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

char* EscapeControlByte(char c, char* out) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Unsigned, so the shift below can't go negative: 0x1B gives digits 1 and B.
    const auto b = static_cast<unsigned char>(c);
    *out++ = '\\';
    *out++ = 'x';
    *out++ = kDigits[b >> 4];
    *out++ = kDigits[b & 0x0F];
    return out;
}

std::string EscapeControlBytes(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        if (IsControlByte(c)) {
            char escape[4];
            shown.append(escape, EscapeControlByte(c, escape));
        } else {
            shown += c;
        }
    }
    return shown;
}
