#pragma once

#include "streams/ByteBuffer.h"

#include <string>
#include <string_view>

// Collects text with Windows line ends, as the listings are shown and saved.
class CTextBuffer : public CByteBuffer {
public:
    // Copies text, turning every line feed into carriage return + line feed.
    void Append(std::string_view text);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Closes the text with one zero byte.
    void Finish() { WriteU8(0); }
    // The text so far, without a closing zero byte.
    std::string GetText() const;
};
