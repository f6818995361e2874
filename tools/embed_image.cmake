# cmake -DINPUT=FILE -DOUTPUT=SOURCE -P embed_image.cmake
# Writes a C++ source that holds FILE's bytes as rozorav_image_bytes.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.part" "// Generated from the program image; do not edit.
#include <cstdint>

extern \"C\" {
alignas(16) extern const uint8_t rozorav_image_bytes[${size}] = {
    ${bytes}
};
extern const uint64_t rozorav_image_size = ${size};
}
")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
