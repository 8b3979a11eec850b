# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P EmbedFile.cmake
# Writes a source file that defines the bytes of INPUT as
#   extern const unsigned char SYMBOL[];  extern const std::size_t SYMBOL_size;
# The text is made with replacements over the whole hex string at once: a loop
# that cuts it line by line copies the string at every step, which took half a
# minute for the icon font.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
set(chunk 64)  # bytes per line
math(EXPR chunk_hex "${chunk} * 2")
string(REPEAT "[0-9a-f]" ${chunk_hex} line_of_hex)
string(REGEX REPLACE "(${line_of_hex})" "\\1\n" body "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${body}")
string(REGEX REPLACE "\n$" "" body "${body}")
string(REPLACE "\n" "\n    " body "${body}")
if(NOT body STREQUAL "")
  set(body "    ${body}\n")
endif()
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${name} at build time; do not edit.\n"
"#include <cstddef>\n\n"
"extern const unsigned char ${SYMBOL}[] = {\n${body}};\n"
"extern const std::size_t ${SYMBOL}_size = ${size};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
