/*
 * Turns fixture text into bytes in one scan from left to right: BytesOf skips white space and
 * comments, copies quoted text itself and hands the other words to AddWord, which picks a form by
 * the word's shape and appends to the same vector. The helpers get the whole word beside the
 * digits or value they work on, so that Refuse can quote it in full. A refused word ends the scan,
 * and the bytes gathered so far are lost with the exception.
 */
#include "tests/midifile/ByteText.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace test {

namespace {

[[noreturn]] void Refuse(std::string_view word, const char* why) {
    throw std::invalid_argument("BytesOf: \"" + std::string(word) + "\" " + why);
}

uint64_t Decimal(std::string_view word, std::string_view digits) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // For an unsigned type from_chars takes no sign and no leading space and stops at the first
    // foreign character, so "-1" and "9x" both end here, as does a number above 64 bits.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        Refuse(word, "is no decimal number");
    return value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void AddVarLen(std::vector<uint8_t>& bytes, std::string_view word, uint64_t value) {
    if (value > 0x0FFFFFFF)
        Refuse(word, "does not fit 4 bytes of 7 bits");
    // Finds the highest group of 7 bits that is not zero: 128 stops at shift 7 and gives 81 00,
    // while 0 runs down to shift 0 and still gives its one byte 00.
    int shift = 21;
    while (shift > 0 && (value >> shift) == 0)
        shift -= 7;
    for (; shift > 0; shift -= 7)
        bytes.push_back(static_cast<uint8_t>(0x80 | (value >> shift & 0x7F)));
    bytes.push_back(static_cast<uint8_t>(value & 0x7F));
}

void AddWord(std::vector<uint8_t>& bytes, std::string_view word) {
    // The word must not be empty; BytesOf calls only with at least one character.
    if (word.front() == 'v') {
        AddVarLen(bytes, word, Decimal(word, word.substr(1)));
    } else if (const size_t quote = word.find('\''); quote != std::string_view::npos) {
        const uint64_t size = Decimal(word, word.substr(0, quote));
        const uint64_t value = Decimal(word, word.substr(quote + 1));
        // Has to come before the shift below, as shifting a 64-bit value by 64 bits or more is
        // undefined.
        if (size < 1 || size > 4)
            Refuse(word, "asks for other than 1 to 4 bytes");
        if (value >> (8 * size) != 0)
            Refuse(word, "does not fit its bytes");
        for (auto shift = static_cast<int>(8 * size) - 8; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    } else {
        if (word.size() != 2 || HexDigit(word[0]) < 0 || HexDigit(word[1]) < 0)
            Refuse(word, "is no byte of two hex digits");
        bytes.push_back(static_cast<uint8_t>(HexDigit(word[0]) << 4 | HexDigit(word[1])));
    }
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::vector<uint8_t> BytesOf(std::string_view text) {
    std::vector<uint8_t> bytes;
    size_t i = 0;
    while (i < text.size()) {
        if (IsSpace(text[i])) {
            ++i;
        } else if (text[i] == ';') {
            // Without a newline find returns npos, the largest size_t, which ends the loop.
            i = text.find('\n', i);
        } else if (text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos)
                Refuse(text.substr(i), "has no closing quote");
            bytes.insert(bytes.end(), text.begin() + static_cast<ptrdiff_t>(i) + 1,
                         text.begin() + static_cast<ptrdiff_t>(end));
            i = end + 1;
        } else {
            size_t end = i;
            // A quote or semicolon ends a word even without a space, so v2"AB"v0 is read as three
            // pieces.
            while (end < text.size() && !IsSpace(text[end]) && text[end] != ';' && text[end] != '"')
                ++end;
            AddWord(bytes, text.substr(i, end - i));
            i = end;
        }
    }
    return bytes;
}

} // namespace test
