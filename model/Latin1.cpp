/*
 * Text is converted between the device's one-byte names and UTF-8. The two functions that read
 * UTF-8 step through it with SequenceAt, which yields 0 where no sequence starts, and then take
 * one byte, so malformed input cannot stall them. They differ in what such a byte becomes:
 * Utf8ToLatin1 writes '?', while Utf8ToDeviceText reads it as a Latin-1 character and looks for
 * its base letter.
 */
#include "model/Latin1.h"

#include <cstdint>

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80) {
            text += c;
        } else {
            // Two bytes hold any value up to 0xFF: 0xE9 becomes 0xC0 | 3 and 0x80 | 0x29, that is
            // C3 A9.
            text += static_cast<char>(0xC0 | b >> 6);
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

namespace {

bool IsContinuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// Length of the sequence a lead byte opens, 0 for a byte no sequence starts with.
size_t SequenceLength(uint8_t lead) {
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out because they could only open overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    // Leads above F4 would encode values past U+10FFFF, the end of Unicode.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The length of the UTF-8 sequence at i, 0 when none starts there.
size_t SequenceAt(std::string_view text, size_t i) {
    // The caller keeps i inside the text; only the bytes after the lead are checked against its
    // end.
    size_t length = SequenceLength(static_cast<uint8_t>(text[i]));
    for (size_t k = 1; k < length; ++k) {
        if (i + k >= text.size() || !IsContinuation(static_cast<uint8_t>(text[i + k])))
            return 0;
    }
    return length;
}

// Needs a length of 1 to 4 from SequenceAt, since it indexes the mask table and reads that many
// bytes unchecked.
uint32_t DecodeSequence(std::string_view text, size_t i, size_t length) {
    static const uint8_t leadBits[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t code = static_cast<uint8_t>(text[i]) & leadBits[length];
    for (size_t k = 1; k < length; ++k)
        code = code << 6 | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    return code;
}

// Base letters of U+00C0..U+00FF and of Latin Extended-A, U+0100..U+017F.
constexpr char kLatin1Letters[] =
    "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y";
// Indexed by code minus 0x100, so every position counts: U+0141 is entry 65, the 'L' second in the
// second row.
constexpr char kExtendedLetters[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKk?LlLlLlL"
    "lLlNnNnNnn??OoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

char DeviceCharacter(uint32_t code) {
    if (code >= 0x20 && code <= 0x7E)
        return static_cast<char>(code);
    if (code >= 0xC0 && code <= 0xFF)
        return kLatin1Letters[code - 0xC0];
    if (code >= 0x100 && code <= 0x17F)
        return kExtendedLetters[code - 0x100];
    return '?';
}

} // namespace

std::string Utf8ToDeviceText(std::string_view text) {
    std::string name;
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = SequenceAt(text, i);
        const uint32_t code =
            length == 0 ? static_cast<uint8_t>(text[i]) : DecodeSequence(text, i, length);
        // An invalid byte advances by one, so a valid character right after it is still read.
        i += length == 0 ? 1 : length;
        // Combining accents after their letter (a name typed on some systems) add nothing.
        if (code >= 0x300 && code <= 0x36F)
            continue;
        name += DeviceCharacter(code);
    }
    return name;
}

std::string Utf8ToLatin1(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t length = SequenceAt(text, i);
        if (length == 0) {
            // A byte that is not UTF-8 stands for one unknown character.
            bytes += '?';
            ++i;
            continue;
        }
        // Leads C2 and C3 cover exactly U+0080 to U+00FF: C3 A9 gives 3 << 6 | 0x29, the byte
        // 0xE9.
        if (length == 1)
            bytes += static_cast<char>(lead);
        else if (length == 2 && lead <= 0xC3)
            bytes += static_cast<char>((lead & 0x1F) << 6 | (text[i + 1] & 0x3F));
        else
            bytes += '?';
        i += length;
    }
    return bytes;
}
