# Warnings apply to our own sources only; JUCE's module sources compile inside the same target.
set(ZEPHRA_WARNING_FLAGS -Wall -Wextra -Wno-missing-field-initializers)

function(zephra_enable_warnings)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${ZEPHRA_WARNING_FLAGS}")
endfunction()
