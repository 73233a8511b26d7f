# Warnings and sanitizers for the project's own targets.
function(zembal_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZEMBAL_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(ZEMBAL_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
  endif()
endfunction()

if(ZEMBAL_SANITIZE OR ZEMBAL_FUZZ)
  # Every shared object of ours must link the sanitizer runtime the same way.
  add_link_options(-fsanitize=address,undefined)
endif()
