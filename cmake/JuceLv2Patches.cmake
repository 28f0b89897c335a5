# JUCE's LV2 wrapper with our patches (cmake/juce-patches/*.patch, applied in name order, each saying
# why at its top), compiled in place of Debian's copy for every LV2 target of the project. The copy
# is made again whenever a patch or Debian's source changes.
set(ZEPHRA_PATCHED_JUCE_DIR ${CMAKE_BINARY_DIR}/juce-patched)
set(ZEPHRA_JUCE_LV2_CLIENT ${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp)
file(GLOB ZEPHRA_JUCE_PATCHES ${CMAKE_SOURCE_DIR}/cmake/juce-patches/*.patch)
list(SORT ZEPHRA_JUCE_PATCHES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZEPHRA_JUCE_PATCHES} ${ZEPHRA_JUCE_LV2_CLIENT})

file(REMOVE_RECURSE ${ZEPHRA_PATCHED_JUCE_DIR})
file(COPY ${ZEPHRA_JUCE_LV2_CLIENT} DESTINATION ${ZEPHRA_PATCHED_JUCE_DIR}/juce_audio_plugin_client/LV2)
foreach(patch_file IN LISTS ZEPHRA_JUCE_PATCHES)
    execute_process(COMMAND patch -p1 --quiet --forward -i ${patch_file}
                    WORKING_DIRECTORY ${ZEPHRA_PATCHED_JUCE_DIR} RESULT_VARIABLE patch_result)
    if(NOT patch_result EQUAL 0)
        message(FATAL_ERROR "${patch_file} does not apply to ${ZEPHRA_JUCE_LV2_CLIENT}")
    endif()
endforeach()
file(WRITE ${ZEPHRA_PATCHED_JUCE_DIR}/juce_audio_plugin_client_LV2.cpp
     "#include \"juce_audio_plugin_client/LV2/juce_LV2_Client.cpp\"\n")

get_target_property(ZEPHRA_LV2_WRAPPER_SOURCES juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
list(TRANSFORM ZEPHRA_LV2_WRAPPER_SOURCES REPLACE ".*/juce_audio_plugin_client_LV2\\.cpp$"
     "${ZEPHRA_PATCHED_JUCE_DIR}/juce_audio_plugin_client_LV2.cpp")
set_target_properties(juce_audio_plugin_client_LV2 PROPERTIES INTERFACE_SOURCES "${ZEPHRA_LV2_WRAPPER_SOURCES}")
