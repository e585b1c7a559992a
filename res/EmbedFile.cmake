# Turns a binary file into a C++ source defining a byte array (INPUT, OUTPUT, NAME).
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE "${OUTPUT}.tmp"
    "#include <cstddef>\n#include <cstdint>\n\n"
    "extern const uint8_t ${NAME}[${size}] = {${bytes}};\n"
    "extern const size_t ${NAME}Size = ${size};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
