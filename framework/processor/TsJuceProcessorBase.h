#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "CDelayFilter.h"
#include "TsDeferredUndoQueue.h"
#include "TsGestureLists.h"
#include "TsJuceChannelUser.h"
#include "TsJuceEnvironment.h"
#include "TsJuceLogger.h"
#include "TsJuceParamRecord.h"
#include "TsJuceProfilerItem.h"
#include "TsLatencyBypass.h"
#include "TsPresetFile.h"
#include "TsPresetLibrary.h"
#include "TsChannelOrderCorrector.h"

#include <array>
#include <functional>
#include <memory>

// The generic plug-in processor: audio callback with channel-order correction and latency-matched
// bypass, the parameter records and their single write path, program slots and the A/B stores,
// the host's state block, undo and redo, the environment, the logs and the profiling probes.
// Products derive from it and fill the hooks.
class TsJuceProcessorBase : public juce::AudioProcessor,
                            public juce::Timer,
                            public juce::UndoManager,
                            public TsJuceChannelUser,
                            public CDelayFilter<float>
{
public:
    static constexpr int maxHostParameters = TsParameterValueSet::capacity;
    static constexpr int persistentBase = 9000;
    static constexpr int maxPersistentParameters = 100;
    static constexpr int transientBase = 9100;
    static constexpr int maxTransientParameters = 100;
    static constexpr int noParameter = 9999;
    static constexpr int numProgramSlots = 46;
    static constexpr int timerPeriodMs = 50;

    explicit TsJuceProcessorBase (const BusesProperties& buses);
    ~TsJuceProcessorBase() override;

    //==============================================================================
    // juce::AudioProcessor
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    bool hasEditor() const override { return true; }

    float getParameter (int index) override;
    void setParameter (int index, float value) override;
    const juce::String getParameterName (int index) override = 0;
    const juce::String getParameterText (int index) override { return getParameterTextForValue (index, getParameterValue (index)); }
    int getParameterNumSteps (int index) override = 0;
    bool isParameterAutomatable (int index) const override = 0;
    bool isMetaParameter (int index) const override = 0;

    // The text of `index` as it would read holding `value`.
    virtual juce::String getParameterTextForValue (int index, float value) = 0;

    int getNumPrograms() override { return numProgramSlots; }
    int getCurrentProgram() override { return currentProgram.load (std::memory_order_relaxed); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    // [host threads] Both hold the state lock for their whole run; the audio thread never takes it.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // [message thread] Brings stored parameter maps up to the code's versions; the editor runs it on
    // every refresh. A session newer than the code is left alone and warned about once per process.
    void checkParamMapVersionCompatibility();
    bool isSessionVersionPresent() const noexcept { return sessionVersionPresent.load (std::memory_order_relaxed); }
    bool isPersistentVersionPresent() const noexcept { return persistentVersionPresent.load (std::memory_order_relaxed); }

    // The preset file the user last loaded, kept in the state block: the folder as spelled on disk,
    // the preset as the user sees it.
    juce::String getPresetFolderName() const;
    juce::String getPresetFileName() const;
    void setCurrentPresetReference (const juce::String& folderName, const juce::String& fileName);

    //==============================================================================
    // Preset files [message thread; the session restore runs them on a host thread under the state lock]
    // The folders of the current bus width.
    TsPresetLibrary getPresetLibrary();
    // Whether the product keeps its presets as files (it started the preset library).
    bool usesPresetFiles() const noexcept { return presetFilesInUse.load (std::memory_order_relaxed); }
    // Loads the named preset and makes it current; a missing one falls back to the first preset of
    // its folder, then to the first preset of the first folder.
    bool loadPresetFile (const juce::String& folder, const juce::String& name);
    // Whether the live values differ from those the current preset file gave.
    bool isPresetModified();
    bool savePreset (const juce::String& folder, const juce::String& name);
    // The start-up default of new instances; the current preset stays current.
    bool setCurrentAsDefault();
    // As the library's, and the current preset reference follows what it named.
    juce::File renamePreset (const juce::String& folder, const juce::String& name, const juce::String& newName);
    juce::File movePreset (const juce::String& folder, const juce::String& name, const juce::String& targetFolder);
    juce::File renamePresetFolder (const juce::String& name, const juce::String& newName);
    // For preset files outside the library as well (tools): what the files hold for this product,
    // loading a read file (remember: it becomes the current preset) and writing one.
    TsPresetFile::Schema getPresetSchema();
    bool loadPreset (const TsPresetFile& preset, bool remember);
    bool writePreset (const TsPresetFile& preset, const juce::File& file);

    //==============================================================================
    // Parameter framework
    TsJuceParamRecord& getParamRecord (int index) noexcept;
    const TsJuceParamRecord& getParamRecord (int index) const noexcept;
    float getParameterValue (int index) const noexcept { return getParamRecord (index).getValue(); }

    void setParameterInternal (int index, float value, bool notifyHost, bool force, bool fromHost, bool undoable);
    void applyParameterValue (int index, float value, bool notifyHost);
    void dispatchParameterChange (int index);
    void beginParameterGesture (int index, bool fromHost, bool notifyHost);
    void endParameterGesture (int index);
    // [message thread] A user gesture on an editor control: starts one undo step named after the
    // control; everything written until the next gesture, undo or redo joins it.
    void beginEditorGesture (int index, const juce::String& controlName);
    void endEditorGesture (int index);
    virtual void applyParameterValues (const TsParameterValueSet& values, bool skipExcluded);
    void copyParameterValues (TsParameterValueSet& destination) const;
    void keepParameterApart (int source, int target, bool keepAbove, float gap);
    void notifyAllParametersChanged();

    int getNumHostParameters() const noexcept { return numHostParameters; }
    int getNumPersistentParameters() const noexcept { return numPersistentParameters; }
    int getNumTransientParameters() const noexcept { return numTransientParameters; }
    bool isHostParameter (int index) const noexcept { return index >= 0 && index < numHostParameters; }
    bool isPersistentParameter (int index) const noexcept;
    bool isTransientParameter (int index) const noexcept;

    float getUndoThreshold() const noexcept { return undoThreshold; }
    void setUndoThreshold (float threshold) noexcept { undoThreshold = threshold; }

    bool isGuiStale() const noexcept { return guiStale.load (std::memory_order_relaxed); }
    void setGuiStale (bool stale) noexcept { guiStale.store (stale, std::memory_order_relaxed); }
    int getLastChangedParameter() const noexcept { return lastChangedParameter.load (std::memory_order_relaxed); }
    void clearLastChangedParameter() noexcept { lastChangedParameter.store (noParameter, std::memory_order_relaxed); }

    TsParameterValueSet& getProgramSlot (int index) noexcept;
    TsParameterValueSet& getCurrentProgramSlot() noexcept { return getProgramSlot (getCurrentProgram()); }
    TsParameterValueSet& getBStore() noexcept { return bStore; }
    TsParameterValueSet& getResetSnapshot() noexcept { return resetSnapshot; }
    TsParameterValueSet& getModifiedBaseline() noexcept { return modifiedBaseline; }

    //==============================================================================
    // Audio side
    virtual int getChannelOrder();
    virtual int getHostDefaultChannelOrder();
    virtual int getTimecodeFrameRate();
    virtual void setTimecodeFrameRate (int code);
    virtual int getReportedLatency() { return getLatencySamples(); }

    // [any thread] Asks for a product configuration on the next timer tick.
    void requestProductConfiguration() noexcept;

    juce::int64 getSamplesProcessed() const noexcept { return samplesProcessed; }
    juce::int64 getBlockStartSample() const noexcept { return blockStartSample; }
    int getBlockLength() const noexcept { return blockLength; }
    bool isHostPlaying() const noexcept { return hostIsPlaying.load (std::memory_order_relaxed); }
    // The host said it is not playing; a host without position information never says so.
    bool isHostStopped() const noexcept { return hostStopped.load (std::memory_order_relaxed); }
    WrapperType getWrapperType() const noexcept { return instanceWrapperType; }

    //==============================================================================
    // Environment, logging and profiling
    const TsJuceEnvironment& getEnvironment() const noexcept { return *environment; }
    bool hasSupportLog() const noexcept { return supportLog != nullptr; }
    static juce::String buildWelcomeMessage (const TsJuceEnvironment& environment);

    TsJuceProfilerItem& getProcessBlockProbe() noexcept { return processBlockProbe; }
    TsJuceProfilerItem& getTimerProbe() noexcept { return timerProbe; }
    TsJuceProfilerItem& getRenderProbe() noexcept { return renderProbe; }
    TsJuceProfilerItem& getUpdateGuiProbe() noexcept { return updateGuiProbe; }
    void setProfilingOn (bool shouldProfile) noexcept;
    bool isProfilingOn() const noexcept { return profilingOn.load (std::memory_order_relaxed); }

    // Resolves a routing code to the channel order it selects for the current bus width, without
    // storing the fallback.
    int resolveChannelOrder (int routingCode);

    //==============================================================================
    // Product hooks
    virtual int getRoutingChannelCount();
    virtual void initialiseProductState() {}
    virtual void initialiseProduct() {}
    virtual void shutdownProduct() {}
    virtual juce::String getParameterKey (int index) = 0;
    virtual int getParameterIndexForKey (const juce::String& key) = 0;
    virtual juce::String getLayoutSuffix (const juce::String& text) { return text; }
    virtual bool isParameterCheckedForModification (int) { return true; }
    virtual bool isParameterComparedWhenAbsent (int) { return true; }
    virtual bool showsParameterReadout (int) { return true; }
    virtual bool isParameterExcludedFromPresets (int) { return false; }
    virtual void onPresetApplied() {}
    virtual void swapAB();
    virtual void handleParameterChange (int index) = 0;
    virtual void processAudio (juce::AudioBuffer<float>& buffer) = 0;
    virtual void prepareProduct (double, int) {}
    virtual bool configureProduct() { return true; }
    virtual void pollProductTimer() {}
    virtual void setUpPresetLibrary() {}

    // Preset stepping through the "PresetNext"/"PresetPrev" actions, wrapping within the current folder.
    virtual void loadNextPreset() { stepPreset (1); }
    virtual void loadPreviousPreset() { stepPreset (-1); }

    // The registry sub-key of this product below the maker's key.
    virtual juce::String getRegistryKeyName() = 0;
    virtual juce::String getProductShortName() = 0;
    virtual juce::String getProductDisplayName() = 0;
    virtual juce::String getProductVersion() = 0;

    // State block hooks of the product.
    virtual void writeProductAttributes (juce::XmlElement&) {}
    virtual void readProductAttributes (const juce::XmlElement&) {}
    virtual void appendProductData (juce::MemoryBlock&) {}
    virtual void readProductData (const void*, size_t) {}
    virtual int getSessionCodeVersion() { return 1; }
    virtual int getPersistentCodeVersion() { return 1; }
    virtual void upgradeSession (int) {}
    virtual void upgradePersistent (int) {}
    // Loads the preset file a state block names; the stored reference stays when no preset loads.
    virtual void restorePresetReference (const juce::String& folderName, const juce::String& fileName);
    // Raised at most once per process; an open editor that is a TsJuceWarningDisplay shows it,
    // otherwise it goes to the log.
    virtual void showNewerSessionWarning (const juce::String& title, const juce::String& message);

    // Indices of the parameters the framework acts on itself.
    virtual int getShowMenuParameterIndex() = 0;
    virtual int getUndoParameterIndex() = 0;
    virtual int getRedoParameterIndex() = 0;
    virtual int getABParameterIndex() = 0;
    virtual int getAtoBParameterIndex() = 0;
    virtual int getPresetNextParameterIndex() = 0;
    virtual int getPresetPrevParameterIndex() = 0;
    virtual int getProfilingParameterIndex() = 0;
    virtual int getExportSupportParameterIndex() = 0;
    virtual int getRoutingParameterIndex() = 0;
    virtual int getRoutingDefaultParameterIndex() = 0;
    virtual int getRoutingDefault71ParameterIndex() = 0;
    virtual int getTimecodeFramerateParameterIndex() = 0;
    virtual int getTimecodeFramerateDefaultParameterIndex() = 0;
    virtual int getParamMapVersionParameterIndex() = 0;
    virtual int getPersistentParamMapVersionParameterIndex() = 0;
    virtual int getResetToPresetParameterIndex() = 0;
    virtual int getSkippedParameterIndex() = 0;

    // Enters the audio-thread undo records into the history; the timer does this every tick.
    void flushDeferredUndo();

protected:
    // Called by the product constructor before it creates its parameters.
    void beginParameterCreation (int hostCount, int persistentCount, int transientCount);
    void createHostParameter (int index, const juce::String& key, float defaultValue);
    void createPersistentParameter (int index, const juce::String& key, float defaultValue);
    void createTransientParameter (int index, const juce::String& key, float defaultValue);

    // From setUpPresetLibrary: a folder the product installs, read-only here.
    void declareInstalledPresetFolder (const juce::String& name, bool selectable);
    // At the end of construction: program slots, the modified-check baseline, the migration of an
    // older default kept in the machine store, and the start-up default preset.
    void startPresetLibrary();

    void timerCallback() override;

private:
    struct WellKnownIndices
    {
        int undo = noParameter, redo = noParameter, ab = noParameter, aToB = noParameter;
        int presetNext = noParameter, presetPrev = noParameter, resetToPreset = noParameter;
        int routing = noParameter, routingDefault = noParameter, routingDefault71 = noParameter;
        int timecode = noParameter, timecodeDefault = noParameter, skipped = noParameter;
        int profiling = noParameter, exportSupport = noParameter;
        int sessionVersion = noParameter, persistentVersion = noParameter;
    };

    void processChunk (juce::AudioBuffer<float>& buffer);
    void trackTransport (int numSamples);
    void storeValue (int index, float value);
    void writePersistentValue (const TsJuceParamRecord& record, float value);
    bool isOnMessageThread() const;
    void performUndoable (int index, float oldValue, float newValue, bool notifyHost);
    juce::String getRegistrySubKey();
    void startEnvironmentAndLogs();
    void noteMachineSetting (int index, float value);
    void readStateDocument (const juce::XmlElement& root);
    void readProgramSlot (const juce::XmlElement& element, TsParameterValueSet& slot, const juce::HashMap<juce::String, int>& keys);
    std::unique_ptr<juce::XmlElement> createStateDocument();
    int bringToCodeVersion (int index, std::atomic<bool>& versionPresent);
    bool stepPreset (int step);
    bool loadFromFile (const TsPresetLibrary& library, const juce::String& folder, const juce::File& file, bool remember);
    bool loadFirstPresetOfFirstFolder (const TsPresetLibrary& library);
    void migrateRegistryDefault();
    // Runs a rename or move of a preset; the reference follows when it named that preset.
    juce::File relocatePreset (const juce::String& folder, const juce::String& name, const juce::String& targetFolder,
                               const std::function<juce::File (const TsPresetLibrary&)>& relocate);

    std::array<TsJuceParamRecord, maxHostParameters> hostRecords;
    std::array<TsJuceParamRecord, maxPersistentParameters> persistentRecords;
    std::array<TsJuceParamRecord, maxTransientParameters> transientRecords;
    TsJuceParamRecord dummyRecord;
    int numHostParameters = 0;
    int numPersistentParameters = 0;
    int numTransientParameters = 0;
    WellKnownIndices wellKnown;

    // Guards the program slots, their names and the preset reference against host threads.
    juce::CriticalSection stateLock;
    std::unique_ptr<TsParameterValueSet[]> programSlots;
    std::atomic<int> currentProgram { 0 };
    TsParameterValueSet bStore, resetSnapshot, modifiedBaseline, applySource;
    juce::String presetFolderName, presetFileName;
    juce::Array<TsPresetLibrary::InstalledFolder> installedPresetFolders;
    std::atomic<bool> presetFilesInUse { false };
    // Another build's data in the state block, kept and written back untouched.
    juce::MemoryBlock carriedThrough;
    bool hasCarriedThrough = false;
    std::atomic<bool> sessionVersionPresent { false };
    std::atomic<bool> persistentVersionPresent { false };

    float undoThreshold = 0.0f;
    std::atomic<bool> guiStale { true };
    std::atomic<int> lastChangedParameter { noParameter };
    TsGestureLists gestureLists;
    // Recursive: an action's change hook may write further parameters while it is performed.
    std::recursive_mutex undoLock;
    TsDeferredUndoQueue deferredUndo;

    TsChannelOrderCorrector orderCorrector;
    TsLatencyBypass bypass;
    int chunkCapacity = 0;
    juce::int64 samplesProcessed = 0;
    juce::int64 blockStartSample = 0;
    int blockLength = 0;
    std::atomic<bool> hostIsPlaying { false }; // read by parameter changes on other threads
    std::atomic<bool> hostStopped { false };
    std::atomic<int> configureRequests { 0 };
    WrapperType instanceWrapperType;

    std::unique_ptr<TsJuceEnvironment> environment;
    std::unique_ptr<TsJuceLogger::Instance> processLog;
    std::unique_ptr<juce::FileLogger> supportLog;
    TsJuceProfilerItem processBlockProbe { "Processor_processBlock (vs sampleRate)" };
    TsJuceProfilerItem timerProbe { "Processor_timerCallback" };
    TsJuceProfilerItem renderProbe { "Editor_render", true };
    TsJuceProfilerItem updateGuiProbe { "Editor_updateGui" };
    std::atomic<bool> profilingOn { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TsJuceProcessorBase)
};
