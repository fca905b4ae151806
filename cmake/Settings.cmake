# One INTERFACE target carries the warning and sanitizer settings for our own code.
add_library(tabrino_settings INTERFACE)
target_compile_options(tabrino_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
if(TABRINO_WERROR)
  target_compile_options(tabrino_settings INTERFACE -Werror)
endif()
if(TABRINO_SANITIZE)
  target_compile_options(tabrino_settings INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tabrino_settings INTERFACE -fsanitize=address,undefined)
endif()
