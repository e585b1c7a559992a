#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace test {

// Bytes written as text, so that a fixture reads like the file it stands for:
//   90 3C 40   bytes in hex, two digits each
//   v96        a variable-length quantity in decimal (delta-times, lengths)
//   2'96 4'6   a number in decimal as that many big-endian bytes (1 to 4)
//   "MTrk"     the characters of a text, without quotes
//   ; ...      a comment to the end of the line
// A word of any other form throws std::invalid_argument that names it.
std::vector<uint8_t> BytesOf(std::string_view text);

} // namespace test
