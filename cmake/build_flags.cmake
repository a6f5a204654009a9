# Flags reach every target through this INTERFACE target, linked PRIVATE.
# -ffp-contract=off keeps the arithmetic bit-exact: no fused multiply-adds behind the code's back.
add_library(nimbrel_build_flags INTERFACE)
target_compile_options(nimbrel_build_flags INTERFACE
    -Wall -Wextra -Wfloat-conversion -Wdouble-promotion -ffp-contract=off)
if(NIMBREL_SANITIZE)
    target_compile_options(nimbrel_build_flags INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(nimbrel_build_flags INTERFACE -fsanitize=address,undefined)
endif()
