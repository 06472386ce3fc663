# The compiler's warnings for the project's own code, as an interface target
# that each target links PRIVATE, so that they reach no code built from
# elsewhere. BUMPSHOW_WERROR makes them errors.
#
# Defines bumpshow_warnings.
include_guard(GLOBAL)

add_library(bumpshow_warnings INTERFACE)
target_compile_options(bumpshow_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wundef
  $<$<BOOL:${BUMPSHOW_WERROR}>:-Werror>)
