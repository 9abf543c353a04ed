# kelvora_compressed_file(TARGET INPUT OUTPUT): OUTPUT made from INPUT by `gzip -9n` whenever INPUT
# changes, as part of the default build through the custom target TARGET. -n leaves out the name
# and the time stamp, so the same input always gives the same bytes.
find_program(KELVORA_GZIP gzip REQUIRED)
function(kelvora_compressed_file target input output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${KELVORA_GZIP} -9n -c ${input} > ${output}
                     DEPENDS ${input}
                     COMMENT "Compressing ${output}"
                     VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
