# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P EmbedFile.cmake
# Writes a source file that defines the bytes of INPUT as
#   extern const unsigned char SYMBOL[];  extern const std::size_t SYMBOL_size;
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
set(body "")
set(chunk 64)  # bytes per line
math(EXPR chunk_hex "${chunk} * 2")
set(offset 0)
while(offset LESS hex_length)
  string(SUBSTRING "${hex}" ${offset} ${chunk_hex} line)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," line "${line}")
  string(APPEND body "    ${line}\n")
  math(EXPR offset "${offset} + ${chunk_hex}")
endwhile()
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${name} at build time; do not edit.\n"
"#include <cstddef>\n\n"
"extern const unsigned char ${SYMBOL}[] = {\n${body}};\n"
"extern const std::size_t ${SYMBOL}_size = ${size};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
