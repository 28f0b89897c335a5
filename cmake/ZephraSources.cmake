# Every source of the system, compiled once into the shared-code library.
set(ZEPHRA_SOURCES
    framework/processor/TsChannelOrderCorrector.cpp
    framework/processor/TsGestureLists.cpp
    framework/processor/TsJuceChannelUser.cpp
    framework/processor/TsJuceEnvironment.cpp
    framework/processor/TsJuceHostParameter.cpp
    framework/processor/TsJuceLogger.cpp
    framework/processor/TsJuceProcessorBase.cpp
    framework/processor/TsJuceProcessorState.cpp
    framework/processor/TsJuceProfilerItem.cpp
    framework/processor/TsJuceUndoableAction.cpp
    framework/processor/TsLatencyBypass.cpp
    framework/processor/TsMachineStore.cpp
    framework/processor/TsJuceProcessorPresets.cpp
    framework/processor/TsPresetFile.cpp
    framework/processor/TsPresetLibrary.cpp
    framework/processor/TsPresetNames.cpp
    framework/processor/TsSafeFiles.cpp
    framework/processor/TsUntrustedXml.cpp
    dsp/downmix/AnalysisConsumers.cpp
    dsp/downmix/DelayCalculationThread.cpp
    dsp/downmix/DelaySeekAnalysis.cpp
    dsp/downmix/DownmixChoices.cpp
    dsp/downmix/DownmixerAlgo.cpp
    dsp/downmix/DownmixMeters.cpp
    dsp/downmix/DownmixParameterParser.cpp
    framework/processor/TsStateBlock.cpp
    dsp/downmix/DownmixParameterTable.cpp
    dsp/downmix/DownmixParameterText.cpp
    dsp/downmix/DownmixVocabulary.cpp
    dsp/downmix/MonitorCrossfade.cpp
    dsp/downmix/SurroundDelays.cpp
    dsp/downmix/ZephraDownmixProcessor.cpp
    dsp/spectral/BassfoldAlgo.cpp
    dsp/spectral/BassfoldKernels.cpp
    dsp/spectral/BassfoldTimeDomain.cpp
    dsp/spectral/Fft.cpp
    dsp/spectral/FftFilter.cpp
    dsp/spectral/FftWindow.cpp
    dsp/spectral/FreqDomainConvolution.cpp
    dsp/spectral/FreqDomainOperator.cpp
    dsp/spectral/SpatialHazeObserver.cpp
    dsp/spectral/TsJuceObserver.cpp
    dsp/spectral/TsSharedLock.cpp
    plugin/PluginEntry.cpp)

target_sources(ZephraDownmix PRIVATE ${ZEPHRA_SOURCES})
zephra_enable_warnings(${ZEPHRA_SOURCES})
target_include_directories(ZephraDownmix PUBLIC ${CMAKE_SOURCE_DIR})

target_compile_definitions(ZephraDownmix
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        "JucePlugin_LV2URI=\"https://tessaly-audio.example/plugins/zephra-downmix\"")

target_link_libraries(ZephraDownmix
    PRIVATE
        juce::juce_audio_utils
        juce::juce_opengl
        juce::juce_dsp
    PUBLIC
        PkgConfig::FLAC
        juce::juce_recommended_config_flags)

# Consumers (tests, tools, benchmarks) compile against the same module configuration without
# compiling JUCE again.
function(zephra_link_core target)
    target_link_libraries(${target} PRIVATE ZephraDownmix)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:ZephraDownmix,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:ZephraDownmix,COMPILE_DEFINITIONS>
                                                 $<TARGET_PROPERTY:ZephraDownmix,INTERFACE_COMPILE_DEFINITIONS>)
endfunction()
