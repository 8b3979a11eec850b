# gw_embed_file(OUTPUT INPUT SYMBOL COMMENT): the rule that writes the C++
# source OUTPUT, which holds the bytes of INPUT as SYMBOL and SYMBOL_size
# (cmake/EmbedFile.cmake); a target that lists OUTPUT among its sources
# carries the file.
function(gw_embed_file output input symbol comment)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "${comment}")
endfunction()
