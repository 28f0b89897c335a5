#include "TsJuceProcessorBase.h"
#include "TsJuceHostParameter.h"
#include "TsJuceUndoableAction.h"
#include "TsMachineStore.h"
#include "TsSelector.h"

namespace
{
constexpr int defaultChunkCapacity = 1024;
constexpr int largestTimecodeCode = 12;
constexpr int fallbackTimecodeCode = 6;
constexpr int autoRouting = 99;
constexpr int maxUndoUnits = 30000;
constexpr int minUndoTransactions = 30;

// Frame-rate codes of the host rates we follow; anything else leaves the code alone.
int timecodeCodeFor (juce::AudioPlayHead::FrameRateType type)
{
    using FR = juce::AudioPlayHead::FrameRateType;
    switch (type)
    {
        case FR::fps24:       return 1;
        case FR::fps25:       return 2;
        case FR::fps2997drop: return 3;
        case FR::fps2997:     return 4;
        case FR::fps30drop:   return 5;
        case FR::fps30:       return 6;
        default:              return -1;
    }
}
} // namespace

TsJuceProcessorBase::TsJuceProcessorBase (const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      juce::UndoManager (maxUndoUnits, minUndoTransactions),
      CDelayFilter<float> (65536, false),
      programSlots (new TsParameterValueSet[numProgramSlots]),
      instanceWrapperType (wrapperType)
{
    for (int slot = 0; slot < numProgramSlots; ++slot)
        programSlots[static_cast<size_t> (slot)].name = "Program " + juce::String (slot + 1);

    orderCorrector.prepare (defaultChunkCapacity);
    bypass.prepare (defaultChunkCapacity);
    chunkCapacity = defaultChunkCapacity;
    bypass.setLength (getLatencySamples());
}

TsJuceProcessorBase::~TsJuceProcessorBase()
{
    stopTimer();
}

//==============================================================================
void TsJuceProcessorBase::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    chunkCapacity = std::max (1, maximumExpectedSamplesPerBlock);
    orderCorrector.prepare (chunkCapacity);
    bypass.prepare (chunkCapacity);

    prepareProduct (sampleRate, chunkCapacity);
    timerCallback();
}

void TsJuceProcessorBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    const bool profiling = processBlockProbe.isEnabled();
    if (profiling)
    {
        const double sampleRate = getSampleRate();
        processBlockProbe.startAt (juce::Time::getMillisecondCounterHiRes(), sampleRate > 0.0 ? numSamples / sampleRate * 1000.0 : 0.0);
    }

    if (numSamples <= chunkCapacity)
    {
        processChunk (buffer);
    }
    else
    {
        // A host that sends more than it announced gets the block in announced-size pieces, so the
        // scratch buffers never grow on the audio thread.
        for (int start = 0; start < numSamples; start += chunkCapacity)
        {
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            std::min (chunkCapacity, numSamples - start));
            processChunk (piece);
        }
    }

    if (profiling)
        processBlockProbe.stopAt (juce::Time::getMillisecondCounterHiRes());
}

void TsJuceProcessorBase::processChunk (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    if (numSamples == 0)
        return;

    if (getMainBusNumInputChannels() > 2)
        orderCorrector.apply (buffer, getHostDefaultChannelOrder(), getChannelOrder());

    const bool tailRan = bypass.renderTail (buffer.getNumChannels(), numSamples);

    trackTransport (numSamples);
    processAudio (buffer);
    samplesProcessed += numSamples;

    if (tailRan)
        bypass.replaceWithTail (buffer);
}

void TsJuceProcessorBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (isSuspended())
        return;

    if (getReportedLatency() != bypass.getLength())
        bypass.setLength (getReportedLatency());

    bypass.processBypassed (buffer, [&] (juce::AudioBuffer<float>& block) { processBlock (block, midi); });
}

void TsJuceProcessorBase::trackTransport (int numSamples)
{
    auto* playHead = getPlayHead();
    const auto position = playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();
    hostStopped.store (position.hasValue() && ! position->getIsPlaying(), std::memory_order_relaxed);
    if (! position.hasValue())
        return;

    hostIsPlaying.store (position->getIsPlaying(), std::memory_order_relaxed);
    if (! isHostPlaying())
        return;

    if (const auto timeInSamples = position->getTimeInSamples())
        blockStartSample = *timeInSamples;
    blockLength = numSamples;

    if (const auto frameRate = position->getFrameRate())
    {
        const int code = timecodeCodeFor (frameRate->getType());
        if (code >= 0 && code != getTimecodeFrameRate())
            setTimecodeFrameRate (code);
    }
}

//==============================================================================
int TsJuceProcessorBase::getRoutingChannelCount()
{
    return std::max (getTotalNumInputChannels(), getTotalNumOutputChannels());
}

int TsJuceProcessorBase::getHostDefaultChannelOrder()
{
    const int width = getRoutingChannelCount();

    if (width < 7)
    {
        switch (instanceWrapperType)
        {
            case wrapperType_AudioUnit: return 2;
            case wrapperType_AAX:       return 0;
            default:                    return 1;
        }
    }

    switch (instanceWrapperType)
    {
        case wrapperType_Undefined: return 3;
        case wrapperType_VST:
        case wrapperType_VST3:      return 9;
        case wrapperType_AAX:
            return getChannelLayoutOfBus (true, 0) == juce::AudioChannelSet::create7point1SDDS() ? 7 : 3;
        default:                    return 3;
    }
}

int TsJuceProcessorBase::resolveChannelOrder (int routingCode)
{
    const int width = getRoutingChannelCount();
    if (width <= 2)
        return internalOrder;

    if (routingCode == autoRouting)
        return getHostDefaultChannelOrder();

    const bool sixChannels = width <= 6;
    const auto fits = [sixChannels] (int order) { return sixChannels ? isSixChannelOrder (order) : isEightChannelOrder (order); };

    if (fits (routingCode))
        return routingCode;

    const int storedDefault = TsSelector::fromValue (getParameterValue (sixChannels ? wellKnown.routingDefault
                                                                                    : wellKnown.routingDefault71));
    return fits (storedDefault) ? storedDefault : getHostDefaultChannelOrder();
}

int TsJuceProcessorBase::getChannelOrder()
{
    const int routingCode = TsSelector::fromValue (getParameterValue (wellKnown.routing));
    const int order = resolveChannelOrder (routingCode);

    if (order != routingCode && routingCode != autoRouting && getRoutingChannelCount() > 2)
        setParameterInternal (wellKnown.routing, TsSelector::toValue (order), true, false, false, false);

    return order;
}

int TsJuceProcessorBase::getTimecodeFrameRate()
{
    const int code = TsSelector::fromValue (getParameterValue (wellKnown.timecode));
    if (code <= largestTimecodeCode)
        return code;

    int fallback = TsSelector::fromValue (getParameterValue (wellKnown.timecodeDefault));
    if (fallback > largestTimecodeCode)
        fallback = fallbackTimecodeCode;

    setParameterInternal (wellKnown.timecode, TsSelector::toValue (fallback), true, false, false, true);
    return fallback;
}

void TsJuceProcessorBase::setTimecodeFrameRate (int code)
{
    setParameterInternal (wellKnown.timecode, TsSelector::toValue (std::min (code, 1000)), true, false, false, true);
}

void TsJuceProcessorBase::requestProductConfiguration() noexcept
{
    int expected = 0;
    if (! configureRequests.compare_exchange_strong (expected, 1, std::memory_order_relaxed))
        configureRequests.store (2, std::memory_order_relaxed);
}

void TsJuceProcessorBase::timerCallback()
{
    timerProbe.start();
    flushDeferredUndo();

    if (configureRequests.load (std::memory_order_relaxed) != 0 && configureProduct())
    {
        // A request that arrived during the configuration is served on the next tick.
        int requests = configureRequests.load (std::memory_order_relaxed);
        while (! configureRequests.compare_exchange_weak (requests, requests == 2 ? 1 : 0, std::memory_order_relaxed))
        {
        }
    }

    pollProductTimer();
    timerProbe.stop();
}

void TsJuceProcessorBase::setProfilingOn (bool shouldProfile) noexcept
{
    profilingOn.store (shouldProfile, std::memory_order_relaxed);
    for (auto* probe : { &processBlockProbe, &timerProbe, &renderProbe, &updateGuiProbe })
        probe->setEnabled (shouldProfile);
}

//==============================================================================
bool TsJuceProcessorBase::isPersistentParameter (int index) const noexcept
{
    return index >= persistentBase && index < persistentBase + numPersistentParameters;
}

bool TsJuceProcessorBase::isTransientParameter (int index) const noexcept
{
    return index >= transientBase && index < transientBase + numTransientParameters;
}

TsJuceParamRecord& TsJuceProcessorBase::getParamRecord (int index) noexcept
{
    if (isHostParameter (index))
        return hostRecords[static_cast<size_t> (index)];
    if (isPersistentParameter (index))
        return persistentRecords[static_cast<size_t> (index - persistentBase)];
    if (isTransientParameter (index))
        return transientRecords[static_cast<size_t> (index - transientBase)];
    return dummyRecord;
}

const TsJuceParamRecord& TsJuceProcessorBase::getParamRecord (int index) const noexcept
{
    return const_cast<TsJuceProcessorBase*> (this)->getParamRecord (index);
}

TsParameterValueSet& TsJuceProcessorBase::getProgramSlot (int index) noexcept
{
    return programSlots[static_cast<size_t> (index >= 0 && index < numProgramSlots ? index : 0)];
}

float TsJuceProcessorBase::getParameter (int index)
{
    return isHostParameter (index) ? getParameterValue (index) : 0.0f;
}

void TsJuceProcessorBase::setParameter (int index, float value)
{
    if (isHostParameter (index))
        setParameterInternal (index, value, false, false, true, index != wellKnown.routing);
}

void TsJuceProcessorBase::setParameterInternal (int index, float value, bool notifyHost, bool force, bool fromHost, bool undoable)
{
    auto& record = getParamRecord (index);
    record.setByHost.store (fromHost, std::memory_order_relaxed);
    beginParameterGesture (index, fromHost, notifyHost);

    if (index == wellKnown.undo || index == wellKnown.redo)
    {
        if (value == 1.0f)
        {
            // Automation recorded off the message thread belongs before the step we move over.
            if (isOnMessageThread())
                flushDeferredUndo();
            const std::lock_guard<std::recursive_mutex> guard (undoLock);
            if (index == wellKnown.undo)
                undo();
            else
                redo();
            setGuiStale (true);
        }
        return;
    }

    // NaN from a host compares false everywhere below and would be stored; treat it as no change.
    if (std::isnan (value))
        return;

    if (! undoable)
    {
        applyParameterValue (index, value, notifyHost);
        return;
    }

    const float oldValue = record.getValue();
    if (! force && oldValue - undoThreshold <= value && value <= oldValue + undoThreshold)
        return;

    performUndoable (index, oldValue, value, notifyHost);
}

bool TsJuceProcessorBase::isOnMessageThread() const
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}

void TsJuceProcessorBase::performUndoable (int index, float oldValue, float newValue, bool notifyHost)
{
    if (isOnMessageThread())
    {
        const std::lock_guard<std::recursive_mutex> guard (undoLock);
        // During an undo or redo the restored state comes only from the recorded actions.
        if (isPerformingUndoRedo())
            return;
        perform (new TsJuceUndoableAction (*this, index, oldValue, newValue, notifyHost));
        return;
    }

    // Off the message thread (host automation on the audio thread) the history must not allocate
    // or wait: apply now, record later.
    applyParameterValue (index, newValue, notifyHost);
    deferredUndo.push ({ index, oldValue, newValue, notifyHost });
}

void TsJuceProcessorBase::flushDeferredUndo()
{
    deferredUndo.drain ([this] (const TsDeferredUndoQueue::Record& record)
    {
        const std::lock_guard<std::recursive_mutex> guard (undoLock);
        perform (new TsJuceUndoableAction (*this, record.index, record.oldValue, record.newValue, record.notifyHost, true));
    });
}

void TsJuceProcessorBase::applyParameterValue (int index, float value, bool notifyHost)
{
    if (std::isnan (value))
        return;

    value = juce::jlimit (0.0f, 1.0f, value);
    auto& record = getParamRecord (index);

    const float current = record.getValue();
    const bool changed = value != current;
    record.previous.store (current, std::memory_order_relaxed);

    storeValue (index, value);
    record.value.store (value, std::memory_order_relaxed);

    dispatchParameterChange (index);

    if (changed)
    {
        lastChangedParameter.store (index, std::memory_order_relaxed);
        setGuiStale (true);
    }

    if (isHostParameter (index) && notifyHost)
        sendParamChangeMessageToListeners (index, record.getValue());
}

void TsJuceProcessorBase::storeValue (int index, float value)
{
    if (index == wellKnown.ab && (value == 0.0f || value == 1.0f))
    {
        swapAB();
        return;
    }

    if (index == wellKnown.aToB)
    {
        if (value == 1.0f)
            bStore.copyFrom (getCurrentProgramSlot());
        return;
    }

    if (isHostParameter (index))
        getCurrentProgramSlot().set (index, value);
    else if (isPersistentParameter (index))
        writePersistentValue (getParamRecord (index), value);
}

void TsJuceProcessorBase::writePersistentValue (const TsJuceParamRecord& record, float value)
{
    if (value != record.getValue())
        getMachineStore().writeFloat (getRegistrySubKey().toStdString(), record.key.toStdString(), juce::jlimit (0.0f, 1.0f, value));
}

juce::String TsJuceProcessorBase::getRegistrySubKey()
{
    return "Tessaly Audio\\" + getRegistryKeyName();
}

void TsJuceProcessorBase::dispatchParameterChange (int index)
{
    auto& record = getParamRecord (index);
    const float value = record.getValue();

    if (index == wellKnown.presetPrev && value != 0.0f)
    {
        loadPreviousPreset();
        updateHostDisplay();
    }
    else if (index == wellKnown.presetNext && value != 0.0f)
    {
        loadNextPreset();
        updateHostDisplay();
    }
    else if (index == wellKnown.routing && record.isTouchedByGui())
    {
        const int target = getRoutingChannelCount() < 7 ? wellKnown.routingDefault : wellKnown.routingDefault71;
        setParameterInternal (target, value, true, false, false, true);
    }
    else if (index == wellKnown.resetToPreset && value != 0.0f)
        applyParameterValues (resetSnapshot, false);
    else if (index == wellKnown.profiling)
        setProfilingOn (value != 0.0f);

    record.setChanged (true);
    handleParameterChange (index);
}

void TsJuceProcessorBase::beginParameterGesture (int index, bool fromHost, bool)
{
    if (index >= persistentBase || ! isHostParameter (index))
        return;

    if (gestureLists.begin (index, getParamRecord (index).isTouchedByGui(), fromHost))
        getParameters()[index]->beginChangeGesture();
}

void TsJuceProcessorBase::endParameterGesture (int index)
{
    if (index >= persistentBase || ! isHostParameter (index))
        return;

    getParameters()[index]->endChangeGesture();

    juce::Array<int> followers;
    gestureLists.end (index, followers);
    for (const int follower : followers)
        getParameters()[follower]->endChangeGesture();
}

void TsJuceProcessorBase::beginEditorGesture (int index, const juce::String& controlName)
{
    getParamRecord (index).setTouchedByGui (true);
    beginParameterGesture (index, false, false);

    // Automation that arrived before the gesture stays in the previous step.
    flushDeferredUndo();
    const std::lock_guard<std::recursive_mutex> guard (undoLock);
    beginNewTransaction (controlName);
}

void TsJuceProcessorBase::endEditorGesture (int index)
{
    getParamRecord (index).setTouchedByGui (false);
    endParameterGesture (index);
}

void TsJuceProcessorBase::applyParameterValues (const TsParameterValueSet& values, bool skipExcluded)
{
    const juce::ScopedLock stateGuard (stateLock);
    // The source may be the live slot itself; change hooks would rewrite it while we read.
    applySource.copyFrom (values);

    for (int index = 0; index < numHostParameters; ++index)
    {
        if (index == wellKnown.ab || index == wellKnown.skipped)
            continue;
        if (skipExcluded && isParameterExcludedFromPresets (index))
            continue;

        setParameterInternal (index, applySource.get (index), true, false, false, true);
    }

    resetSnapshot.copyFrom (getCurrentProgramSlot());
    onPresetApplied();
}

void TsJuceProcessorBase::copyParameterValues (TsParameterValueSet& destination) const
{
    for (int index = 0; index < numHostParameters; ++index)
        destination.set (index, getParameterValue (index));
}

void TsJuceProcessorBase::keepParameterApart (int source, int target, bool keepAbove, float gap)
{
    const auto& sourceRecord = getParamRecord (source);
    const float sourceValue = sourceRecord.getValue();
    const float targetValue = getParameterValue (target);
    const bool fromHost = sourceRecord.wasSetByHost();

    if (keepAbove && sourceValue + gap > targetValue)
        setParameterInternal (target, std::min (1.0f, sourceValue + gap), ! fromHost, false, fromHost, true);
    else if (! keepAbove && targetValue > sourceValue - gap)
        setParameterInternal (target, std::max (0.0f, sourceValue - gap), ! fromHost, false, fromHost, true);
}

void TsJuceProcessorBase::notifyAllParametersChanged()
{
    for (int index = 0; index < numHostParameters; ++index)
        dispatchParameterChange (index);
    for (int index = persistentBase; index < persistentBase + numPersistentParameters; ++index)
        dispatchParameterChange (index);
    for (int index = transientBase; index < transientBase + numTransientParameters; ++index)
        dispatchParameterChange (index);

    setGuiStale (true);
}

void TsJuceProcessorBase::swapAB()
{
    const juce::ScopedLock stateGuard (stateLock);
    applySource.copyFrom (getCurrentProgramSlot());
    getCurrentProgramSlot().copyFrom (bStore);
    bStore.copyFrom (applySource);
    applyParameterValues (getCurrentProgramSlot(), false);
}

//==============================================================================
void TsJuceProcessorBase::setCurrentProgram (int index)
{
    const juce::ScopedLock stateGuard (stateLock);
    currentProgram.store (index >= 0 && index < numProgramSlots ? index : 0, std::memory_order_relaxed);
    applyParameterValues (getCurrentProgramSlot(), false);
    setGuiStale (true);
}

const juce::String TsJuceProcessorBase::getProgramName (int index)
{
    const juce::ScopedLock stateGuard (stateLock);
    return getProgramSlot (index).name;
}

void TsJuceProcessorBase::changeProgramName (int index, const juce::String& newName)
{
    const juce::ScopedLock stateGuard (stateLock);
    getProgramSlot (index).name = newName;
    setGuiStale (true);
}

//==============================================================================
void TsJuceProcessorBase::beginParameterCreation (int hostCount, int persistentCount, int transientCount)
{
    numHostParameters = juce::jlimit (0, maxHostParameters, hostCount);
    numPersistentParameters = juce::jlimit (0, maxPersistentParameters, persistentCount);
    numTransientParameters = juce::jlimit (0, maxTransientParameters, transientCount);

    wellKnown.undo = getUndoParameterIndex();
    wellKnown.redo = getRedoParameterIndex();
    wellKnown.ab = getABParameterIndex();
    wellKnown.aToB = getAtoBParameterIndex();
    wellKnown.presetNext = getPresetNextParameterIndex();
    wellKnown.presetPrev = getPresetPrevParameterIndex();
    wellKnown.resetToPreset = getResetToPresetParameterIndex();
    wellKnown.routing = getRoutingParameterIndex();
    wellKnown.routingDefault = getRoutingDefaultParameterIndex();
    wellKnown.routingDefault71 = getRoutingDefault71ParameterIndex();
    wellKnown.timecode = getTimecodeFramerateParameterIndex();
    wellKnown.timecodeDefault = getTimecodeFramerateDefaultParameterIndex();
    wellKnown.skipped = getSkippedParameterIndex();
    wellKnown.profiling = getProfilingParameterIndex();
    wellKnown.exportSupport = getExportSupportParameterIndex();
    wellKnown.sessionVersion = getParamMapVersionParameterIndex();
    wellKnown.persistentVersion = getPersistentParamMapVersionParameterIndex();

    // The product's identity is reachable from here on, and persistent parameters may log.
    startEnvironmentAndLogs();
}

void TsJuceProcessorBase::startEnvironmentAndLogs()
{
    environment = std::make_unique<TsJuceEnvironment> (TsProductIdentity { getRegistryKeyName(), getProductShortName(),
                                                                            getProductDisplayName(), getProductVersion() },
                                                       instanceWrapperType);
    processLog = std::make_unique<TsJuceLogger::Instance> (buildWelcomeMessage (*environment));
}

juce::String TsJuceProcessorBase::buildWelcomeMessage (const TsJuceEnvironment& environment)
{
    const auto& product = environment.getProduct();
    juce::String message = product.shortName + " v" + product.version + " " + environment.getPluginFormatName();
    message << " " << juce::SystemStats::getOperatingSystemName();
   #if JUCE_DEBUG
    message << " DEBUG";
   #else
    message << " RELEASE";
   #endif
   #if JUCE_INTEL
    message << " x86";
   #elif JUCE_ARM
    message << " arm";
   #endif
   #if JUCE_64BIT
    message << " 64bit";
   #else
    message << " 32bit";
   #endif
    message << ", host = '" << environment.getHostName() << "', user = '" << environment.getComputerName() << "'";
    return message;
}

// Machine-wide values read at creation that the framework acts on itself.
void TsJuceProcessorBase::noteMachineSetting (int index, float value)
{
    if (index == wellKnown.persistentVersion)
    {
        // An absent value reads as exactly 1.0 and leaves the flag clear: the version check writes it.
        const float stored = getMachineStore().readFloat (getRegistrySubKey().toStdString(), getParamRecord (index).key.toStdString(), 1.0f);
        persistentVersionPresent.store (stored != 1.0f, std::memory_order_relaxed);
    }
    else if (index == wellKnown.exportSupport && value > 0.0f)
    {
        const auto& product = environment->getProduct();
        supportLog = TsJuceLogger::createSupportLog (product.shortName,
                                                     buildWelcomeMessage (*environment) + ", system = '"
                                                         + juce::SystemStats::getOperatingSystemName() + "', cpu = '"
                                                         + juce::SystemStats::getCpuModel() + "'");
    }
}

void TsJuceProcessorBase::createHostParameter (int index, const juce::String& key, float defaultValue)
{
    jassert (isHostParameter (index) && index == getParameters().size());
    auto& record = getParamRecord (index);
    record.key = key;
    record.defaultValue = defaultValue;
    record.value.store (defaultValue, std::memory_order_relaxed);
    getCurrentProgramSlot().set (index, defaultValue);

    // LV2 turns parameter IDs into Turtle names, which cannot start with a digit; hosts list them
    // sorted by name, so the digits are padded to keep the index order.
    const juce::String parameterId = instanceWrapperType == wrapperType_LV2 ? "p" + juce::String (index).paddedLeft ('0', 3)
                                                                            : juce::String (index);
    addParameter (new TsJuceHostParameter (*this, index, parameterId, key, defaultValue));
}

void TsJuceProcessorBase::createPersistentParameter (int index, const juce::String& key, float defaultValue)
{
    jassert (isPersistentParameter (index));
    auto& record = getParamRecord (index);
    record.key = key;
    record.defaultValue = defaultValue;
    const float stored = getMachineStore().readFloat (getRegistrySubKey().toStdString(), key.toStdString(), defaultValue);
    record.value.store (std::isfinite (stored) ? juce::jlimit (0.0f, 1.0f, stored) : defaultValue, std::memory_order_relaxed);
    noteMachineSetting (index, record.getValue());
}

void TsJuceProcessorBase::createTransientParameter (int index, const juce::String& key, float defaultValue)
{
    jassert (isTransientParameter (index));
    auto& record = getParamRecord (index);
    record.key = key;
    record.defaultValue = defaultValue;
    record.value.store (defaultValue, std::memory_order_relaxed);
}
