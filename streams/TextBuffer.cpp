#include "streams/TextBuffer.h"

#include <cstdarg>
#include <cstdio>

void CTextBuffer::Append(std::string_view text) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            Write(text.data() + start, static_cast<uint32_t>(i - start));
            Write("\r\n", 2);
            start = i + 1;
        }
    }
    Write(text.data() + start, static_cast<uint32_t>(text.size() - start));
}

void CTextBuffer::AppendFormat(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0) {
        va_end(copy);
        return;
    }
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
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}
