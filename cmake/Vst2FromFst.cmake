# JUCE's VST2 wrapper includes the classic SDK header names; Debian's FST headers provide the same API.
set(ZEPHRA_VST2_SHIM ${CMAKE_BINARY_DIR}/vst2-shim)
file(MAKE_DIRECTORY ${ZEPHRA_VST2_SHIM}/pluginterfaces/vst2.x)
file(WRITE ${ZEPHRA_VST2_SHIM}/pluginterfaces/vst2.x/aeffect.h "#include <pluginterfaces/fst/aeffect.h>\n")
file(WRITE ${ZEPHRA_VST2_SHIM}/pluginterfaces/vst2.x/aeffectx.h "#include <pluginterfaces/fst/aeffectx.h>\n")
juce_set_vst2_sdk_path(${ZEPHRA_VST2_SHIM})
