/*
 * Converts line ends while text is appended, so formatted and plain text both pass through Append.
 */
#include "streams/TextBuffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void CTextBuffer::Append(std::string_view text) {
    const char* start = text.data();
    const char* const end = start + text.size();
    // Copies the run before each line feed, then the pair: "a\nb" is stored as "a\r\nb".
    while (const void* found = std::memchr(start, '\n', static_cast<size_t>(end - start))) {
        const char* lineFeed = static_cast<const char*>(found);
        Write(start, static_cast<uint32_t>(lineFeed - start));
        Write("\r\n", 2);
        start = lineFeed + 1;
    }
    Write(start, static_cast<uint32_t>(end - start));
}

void CTextBuffer::AppendFormat(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass over a long line needs its own copy.
    va_copy(copy, args);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0) {
        va_end(copy);
        return;
    }
    // The length excludes the terminator: 255 characters still fit the array, while 256 take the
    // longer route.
    if (static_cast<size_t>(length) < sizeof line) {
        Append(std::string_view(line, static_cast<size_t>(length)));
    } else {
        std::string longer(static_cast<size_t>(length), '\0');
        std::vsnprintf(longer.data(), longer.size() + 1, format, copy);
        Append(longer);
    }
    va_end(copy);
}

std::string CTextBuffer::GetText() const {
    std::string text(reinterpret_cast<const char*>(GetData()), GetSize());
    // Removes at most one zero byte, the one Finish adds.
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}
