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
    dsp/downmix/DelaySeekOutcome.cpp
    dsp/downmix/DownmixChoices.cpp
    dsp/downmix/DownmixerAlgo.cpp
    dsp/downmix/DownmixMeters.cpp
    dsp/downmix/DownmixParameterParser.cpp
    framework/processor/TsStateBlock.cpp
    dsp/downmix/DownmixParameterTable.cpp
    dsp/downmix/DownmixParameterText.cpp
    dsp/downmix/DownmixVocabulary.cpp
    dsp/downmix/FeedAlignment.cpp
    dsp/downmix/MonitorCrossfade.cpp
    dsp/downmix/SurroundDelays.cpp
    dsp/downmix/ZephraDownmixProcessor.cpp
    dsp/loudness/LiveLoudness.cpp
    dsp/loudness/LoudnessMeter.cpp
    dsp/loudness/SampleQueue.cpp
    dsp/loudness/StereoCorrelation.cpp
    dsp/loudness/TruePeakMeter.cpp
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
    link/DownmixLinkClient.cpp
    link/HiveComLocation.cpp
    link/IHive.cpp
    link/TsSharedLibrary.cpp
    plugin/PluginEntry.cpp
    editor/ZephraDownmixEditor.cpp
    editor/ZephraDownmixEditorLayout.cpp
    editor/ZephraEditorArt.cpp
    editor/ZephraEditorText.cpp
    editor/HazeParticlePlacer.cpp
    editor/SpeakerCircleDisplay.cpp
    editor/SpatialHazeDynamicDisplay.cpp
    editor/SpatialHazeDynamicDisplayWithSpokes.cpp
    editor/ZephraSpeakerBadges.cpp
    editor/ZephraWarningDialog.cpp
    editor/ZephraLinePen.cpp
    editor/ZephraLoudnessPanel.cpp)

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
        PkgConfig::EBUR128
        juce::juce_recommended_config_flags)

# Consumers (tests, tools, benchmarks) compile against the same module configuration without
# compiling JUCE again.
function(zephra_link_core target)
    target_link_libraries(${target} PRIVATE ZephraDownmix)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:ZephraDownmix,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:ZephraDownmix,COMPILE_DEFINITIONS>
                                                 $<TARGET_PROPERTY:ZephraDownmix,INTERFACE_COMPILE_DEFINITIONS>)
endfunction()

# Editor framework: grid layout and the corner resizing handle.
set(ZEPHRA_EDITOR_GRID_SOURCES
    framework/editor/TsJuceGridAlignment.cpp
    framework/editor/TsJuceGridComponent.cpp
    framework/editor/TsJuceGridGlide.cpp
    framework/editor/TsJuceGridTrack.cpp
    framework/editor/TsJuceResizingBand.cpp
    framework/editor/TsJuceResizingBandUser.cpp)
target_sources(ZephraDownmix PRIVATE ${ZEPHRA_EDITOR_GRID_SOURCES})
zephra_enable_warnings(${ZEPHRA_EDITOR_GRID_SOURCES})

# The editor's OpenGL surface, its bitmap fonts and their embedded atlases.
set(ZEPHRA_EDITOR_SURFACE_SOURCES
    framework/editor/TsJuceFrameBuffer.cpp
    framework/editor/TsJuceOglFont.cpp
    framework/editor/TsJuceOglFontUser.cpp
    framework/editor/TsOglChildComponent.cpp
    framework/editor/TsOglComponent.cpp
    framework/editor/TsHotlink.cpp
    framework/editor/TsVersionQuery.cpp
    framework/editor/TsMakerLogo.cpp
    framework/editor/TsJuceModalBackground.cpp
    framework/editor/TsJuceMenu.cpp
    framework/editor/TsJuceMenuScreens.cpp
    framework/editor/TsOglFrameCapture.cpp
    framework/editor/TsOglComponentTexture.cpp
    framework/editor/TsOglComponentUser.cpp
    framework/editor/TsOglStateCache.cpp
    framework/editor/TsOglSurfaceResource.cpp)
target_sources(ZephraDownmix PRIVATE ${ZEPHRA_EDITOR_SURFACE_SOURCES})
zephra_enable_warnings(${ZEPHRA_EDITOR_SURFACE_SOURCES})

# Editor controls.
set(ZEPHRA_EDITOR_CONTROL_SOURCES
    framework/editor/ModalTextEditor.cpp
    framework/editor/TsJuceButton.cpp
    framework/editor/TsJuceCircleButton.cpp
    framework/editor/TsJuceColourPicker.cpp
    framework/editor/TsJuceColourPickerTriggerButton.cpp
    framework/editor/TsJuceControl.cpp
    framework/editor/TsJuceControlWithHelpers.cpp
    framework/editor/TsJuceDragControl.cpp
    framework/editor/TsJuceDynamicDisplayLevelMeter.cpp
    framework/editor/TsJuceFlashDragControl.cpp
    framework/editor/TsJuceLines.cpp
    framework/editor/TsJucePanSlider.cpp
    framework/editor/TsJucePopUpTriggerButton.cpp
    framework/editor/TsJuceScalableButton.cpp
    framework/editor/TsJuceScalableDynamicDisplayLevelMeter.cpp
    framework/editor/TsJuceSelectorControl.cpp
    framework/editor/TsJuceSelectorPopUp.cpp
    framework/editor/TsJuceSlider.cpp
    framework/editor/TsJuceTextEdit.cpp)
target_sources(ZephraDownmix PRIVATE ${ZEPHRA_EDITOR_CONTROL_SOURCES})
zephra_enable_warnings(${ZEPHRA_EDITOR_CONTROL_SOURCES})

# The preset panel over the editor and its trigger.
set(ZEPHRA_EDITOR_PRESET_SOURCES
    framework/editor/TsJucePresetBrowser.cpp
    framework/editor/TsJucePresetBrowserTriggerButton.cpp
    framework/editor/TsJucePresetFileBrowser.cpp
    framework/editor/TsPresetBrowserScene.cpp
    framework/editor/TsPresetDialogs.cpp)
target_sources(ZephraDownmix PRIVATE ${ZEPHRA_EDITOR_PRESET_SOURCES})
zephra_enable_warnings(${ZEPHRA_EDITOR_PRESET_SOURCES})

set(ZEPHRA_FONT_ATLASES)
foreach(size 10 11 12 14 18 20 22 24 28)
    list(APPEND ZEPHRA_FONT_ATLASES ${CMAKE_SOURCE_DIR}/resources/fonts/FONT_FontText${size}.png)
endforeach()
juce_add_binary_data(ZephraEditorResources
    NAMESPACE ZephraResources
    HEADER_NAME ZephraEditorResources.h
    SOURCES ${ZEPHRA_FONT_ATLASES})
target_link_libraries(ZephraDownmix PRIVATE ZephraEditorResources)
# juce_add_binary_data only watches its list of files; a regenerated atlas must be embedded again.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_ZephraEditorResources/JuceLibraryCode/BinaryData1.cpp
                   APPEND DEPENDS ${ZEPHRA_FONT_ATLASES})

# The editor base, its minimal control interface and the OpenGL grid; the OpenGL probe talks to
# the display through Xlib and GLX directly.
set(ZEPHRA_EDITOR_BASE_SOURCES
    framework/editor/TsJuceControl.cpp
    framework/editor/TsJuceEditorBase.cpp
    framework/editor/TsJuceOglGridComponent.cpp
    framework/editor/TsOglAvailability.cpp)
target_sources(ZephraDownmix PRIVATE ${ZEPHRA_EDITOR_BASE_SOURCES})
zephra_enable_warnings(${ZEPHRA_EDITOR_BASE_SOURCES})
find_package(X11 REQUIRED)
target_link_libraries(ZephraDownmix PRIVATE X11::X11)
