#pragma once

#include <string>
#include <string_view>

// Names are bytes; shown and exported as Latin-1, byte n being the character U+00nn.
std::string Latin1ToUtf8(std::string_view bytes);
// The Latin-1 bytes of a UTF-8 text. Characters outside Latin-1, and bytes that are not
// UTF-8, become '?'.
std::string Utf8ToLatin1(std::string_view text);
