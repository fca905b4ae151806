# One INTERFACE target carries the warning and sanitizer settings for our own code.
add_library(tabrino_settings INTERFACE)
target_compile_options(tabrino_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
# GCC 12 reports std::string concatenation at -O3 as overlapping copies
# (its bug 105329): a false alarm in library code, not ours.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tabrino_settings INTERFACE -Wno-restrict)
endif()
if(TABRINO_WERROR)
  target_compile_options(tabrino_settings INTERFACE -Werror)
endif()
if(TABRINO_SANITIZE)
  target_compile_options(tabrino_settings INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tabrino_settings INTERFACE -fsanitize=address,undefined)
endif()
