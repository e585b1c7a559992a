#pragma once

#include <string>
#include <string_view>

// Names are bytes; shown and exported as Latin-1, byte n being the character U+00nn.
std::string Latin1ToUtf8(std::string_view bytes);
// The Latin-1 bytes of a UTF-8 text. Characters outside Latin-1, and bytes that are not
// UTF-8, become '?'.
std::string Utf8ToLatin1(std::string_view text);
// A name for the device, whose own name editor offers ASCII 0x20-0x7E only: those characters
// stay, letters with accents become their base letter, anything else '?'. Bytes that are not
// UTF-8 are taken as Latin-1, as older MIDI files hold them.
std::string Utf8ToDeviceText(std::string_view text);
