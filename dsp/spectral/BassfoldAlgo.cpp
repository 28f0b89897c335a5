#include "dsp/spectral/BassfoldAlgo.h"

#include "dsp/spectral/BassfoldScales.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const auto& kSizeShapes = BassfoldAlgo::sizeShapes;
constexpr int kAnalysisLength = 2048;
constexpr int kAnalysisWindowType = 4;
constexpr double kObserverRate = 22005.0;
constexpr double kObserverDisplayGain = 3.162;
constexpr int kLargestMode = 2;
constexpr float kPhaseStep = 0.02f;
constexpr float kTrimLow = 0.952381f;
constexpr float kTrimHigh = 1.05f;

// Shared by the instances that link their mode and safety; -1 until an instance seeds them.
std::atomic<int> sharedMode{-1};
std::atomic<int> sharedSafety{-1};

int modeOfChoice(int choice) noexcept { return std::min(kLargestMode, choice); }
int sizeOfMode(int mode) noexcept { return mode == kLargestMode ? 1 : 0; }

// Into (-pi, pi].
float wrapPhase(float radians) noexcept
{
    const float wrapped = std::remainder(radians, 2.0f * BassfoldScales::pi);
    return wrapped <= -BassfoldScales::pi ? wrapped + 2.0f * BassfoldScales::pi : wrapped;
}

double power(Complex z) noexcept { return z.re * z.re + z.im * z.im; }
Complex scaled(Complex z, double gain) noexcept { return {z.re * gain, z.im * gain}; }
Complex sum(Complex a, Complex b) noexcept { return {a.re + b.re, a.im + b.im}; }
} // namespace

void FilterCallBack1::processSpectrum(int length, Complex* spectrum, void* userData)
{
    FftFilterCallBack* left = partners[0];
    if (userData == nullptr || left == nullptr || left->lastSpectrum == nullptr)
        return;
    Complex* leftSpectrum = left->lastSpectrum;
    left->lastSpectrum = nullptr;
    static_cast<BassfoldAlgo*>(userData)->processSpectra(length, leftSpectrum, spectrum);
}

BassfoldAlgo::SpectralSize::SpectralSize(int length, int tail, int widthPower, FilterCallBack0& leftCallBack,
                                         FilterCallBack1& rightCallBack, void* user)
    : left(length, tail, &leftCallBack, user),
      right(length, tail, &rightCallBack, user),
      monoLeft(length, tail, 1),
      monoRight(length, tail, 1),
      width(length, tail, widthPower),
      bypassLeft(left.getLatency(), false),
      bypassRight(left.getLatency(), false),
      leftSpectrum(length, kObserverRate),
      rightSpectrum(length, kObserverRate),
      widthKernel(length, kObserverRate)
{
    for (auto* observer : {&leftSpectrum, &rightSpectrum, &widthKernel})
        observer->setDisplayGain(kObserverDisplayGain);
}

BassfoldAlgo::BassfoldAlgo() = default;
BassfoldAlgo::~BassfoldAlgo() = default;

void BassfoldAlgo::bindParameters() noexcept
{
    constexpr int indices[numSlots] = {3,   88,  97, 98,   9115, 103, 9100, 89,  92,  94,  93,
                                       99,  100, 90, 9023, 9022, 91,  95,   96,  102, unbound};
    for (int slot = 0; slot < numSlots; ++slot)
        bind(slot, indices[slot], slot == slotShowBaseMenu ? flagNoConfiguration : 0);
}

void BassfoldAlgo::prepare()
{
    m_monoTrim.store(1.0f, std::memory_order_relaxed);
    m_stereoTrim.store(1.0f, std::memory_order_relaxed);
    m_theta.store(0.0f, std::memory_order_relaxed);
    m_configured.store(false, std::memory_order_relaxed);
    m_pending.store(true, std::memory_order_relaxed);
    m_modeChangeRefused.store(false, std::memory_order_relaxed);
    m_analysisPre.store(false, std::memory_order_relaxed);
    m_reportLatency.store(true, std::memory_order_relaxed);
    m_autoPhaseActive = m_autoTrimActive = false;

    m_rightCallBack.partners[0] = &m_leftCallBack;
    for (int size = 0; size < numSizes; ++size)
    {
        const auto& shape = kSizeShapes[size];
        m_sizes[static_cast<size_t>(size)] = std::make_unique<SpectralSize>(shape.length, shape.tail, shape.widthPower,
                                                                            m_leftCallBack, m_rightCallBack, this);
    }
    m_discard = std::make_unique<float[]>(static_cast<size_t>(kSizeShapes[numSizes - 1].length));
    m_analysisLeft = std::make_unique<FftFilter>(kAnalysisLength, &m_leftCallBack, this);
    m_analysisRight = std::make_unique<FftFilter>(kAnalysisLength, &m_rightCallBack, this);
    m_analysisLeft->setWindow(kAnalysisWindowType, true);
    m_analysisRight->setWindow(kAnalysisWindowType, true);
    m_timeDomain.clear();

    const int latency = m_sizes[0]->left.getLatency();
    m_latency.store(latency, std::memory_order_relaxed);
    auto* processor = getProcessor();
    if (processor != nullptr && processor->getLatencySamples() != latency)
        processor->setLatencySamples(latency);

    m_size = -1;
    if (processor != nullptr)
        processor->setParameterInternal(getBinding(slotListenMode).index, TsSelector::toValue(2), true, false, false, false);
}

void BassfoldAlgo::setSampleRate(double rate) noexcept
{
    m_sampleRate.store(rate, std::memory_order_relaxed);
    m_pending.store(true, std::memory_order_relaxed);
}

void BassfoldAlgo::resetStreams() noexcept
{
    for (auto& size : m_sizes)
        if (size != nullptr)
        {
            size->left.reset();
            size->right.reset();
            size->bypassLeft.clear();
            size->bypassRight.clear();
        }
    if (m_analysisLeft != nullptr)
    {
        m_analysisLeft->reset();
        m_analysisRight->reset();
    }
    m_timeDomain.clear();
    m_size = -1;
}

void BassfoldAlgo::takeParameters() noexcept
{
    if (!isOn(slotAutoTrim))
    {
        m_monoTrim.store(BassfoldScales::trim(slotValue(slotTrimMono)), std::memory_order_relaxed);
        m_stereoTrim.store(BassfoldScales::trim(slotValue(slotTrimStereo)), std::memory_order_relaxed);
    }
    if (!isOn(slotAutoPhase))
        m_theta.store(BassfoldScales::phase(slotValue(slotPhase)), std::memory_order_relaxed);
    m_lowEdgeHz.store(BassfoldScales::hz(slotValue(slotMinFreq)), std::memory_order_relaxed);
    m_analysisPre.store(isOn(slotAnalysisView), std::memory_order_relaxed);
    m_pending.store(true, std::memory_order_relaxed);
}

//==============================================================================
int BassfoldAlgo::choiceOf(int slot) const noexcept
{
    return BassfoldScales::choice(slotValue(slot));
}

void BassfoldAlgo::write(int slot, float value)
{
    getProcessor()->setParameterInternal(getBinding(slot).index, value, true, false, false, true);
}

void BassfoldAlgo::parameterChanged(int index)
{
    auto* processor = getProcessor();
    const int slot = findSlot(index);
    if (processor == nullptr || slot < 0)
        return;

    const auto& record = processor->getParamRecord(index);
    const float previous = record.getPrevious();
    const bool changed = record.getValue() != previous;
    m_modeChangeRefused.store(false, std::memory_order_relaxed);
    if ((getBinding(slot).flags & flagNoConfiguration) != 0)
        return;

    keepFrequenciesInOrder(slot);
    takeParameters();

    if (slot == slotAlgorithm && changed && !m_writingBack.load(std::memory_order_relaxed) && processor->isHostPlaying()
        && isOn(slotAlgorithmChangeSafety))
        refuseModeChange(previous);

    processor->requestProductConfiguration();
    shareLinkedSettings(slot, changed);
}

void BassfoldAlgo::keepFrequenciesInOrder(int slot)
{
    auto* processor = getProcessor();
    const int hpf = getBinding(slotHpfFreq).index;
    const int low = getBinding(slotMinFreq).index;
    const int high = getBinding(slotMaxFreq).index;
    switch (slot)
    {
        case slotHpfFreq:
            processor->keepParameterApart(hpf, low, true, frequencyMargin);
            processor->keepParameterApart(low, high, true, frequencyMargin);
            break;
        case slotMinFreq:
            processor->keepParameterApart(low, hpf, false, frequencyMargin);
            processor->keepParameterApart(low, high, true, frequencyMargin);
            break;
        case slotMaxFreq:
            processor->keepParameterApart(high, low, false, frequencyMargin);
            processor->keepParameterApart(low, hpf, false, frequencyMargin);
            break;
        default:
            break;
    }
}

void BassfoldAlgo::refuseModeChange(float previous)
{
    m_writingBack.store(true, std::memory_order_relaxed);
    write(slotAlgorithm, previous);
    m_writingBack.store(false, std::memory_order_relaxed);
    m_modeChangeRefused.store(true, std::memory_order_relaxed);
    getProcessor()->setGuiStale(true);
}

void BassfoldAlgo::shareLinkedSettings(int slot, bool changed)
{
    if (!isOn(slotLinkInstances))
        return;
    const int mode = modeOfChoice(choiceOf(slotAlgorithm));
    const int safety = isOn(slotAlgorithmChangeSafety) ? 1 : 0;
    if (slot == slotLinkInstances && changed)
    {
        int unset = -1;
        sharedMode.compare_exchange_strong(unset, mode, std::memory_order_relaxed);
        unset = -1;
        sharedSafety.compare_exchange_strong(unset, safety, std::memory_order_relaxed);
    }
    else if (slot == slotAlgorithm)
        sharedMode.store(mode, std::memory_order_relaxed);
    else if (slot == slotAlgorithmChangeSafety)
        sharedSafety.store(safety, std::memory_order_relaxed);
}

void BassfoldAlgo::adoptLinkedSettings()
{
    if (getProcessor() == nullptr || !isOn(slotLinkInstances))
        return;
    const int safety = sharedSafety.load(std::memory_order_relaxed);
    if (safety >= 0 && (isOn(slotAlgorithmChangeSafety) ? 1 : 0) != safety)
        write(slotAlgorithmChangeSafety, static_cast<float>(safety));
    const int mode = sharedMode.load(std::memory_order_relaxed);
    if (mode >= 0 && modeOfChoice(choiceOf(slotAlgorithm)) != mode)
        write(slotAlgorithm, TsSelector::toValue(mode));
}

//==============================================================================
bool BassfoldAlgo::configure() noexcept
{
    if (getProcessor() == nullptr)
        return false;
    if (m_configured.load(std::memory_order_relaxed) && !m_pending.load(std::memory_order_relaxed))
    {
        adoptLinkedSettings();
        return true;
    }
    if (m_inProgress.exchange(true, std::memory_order_acquire))
        return false;

    const int mode = modeOfChoice(choiceOf(slotAlgorithm));
    auto& size = m_sizes[static_cast<size_t>(sizeOfMode(mode))];
    if (size == nullptr || m_analysisLeft == nullptr)
    {
        m_inProgress.store(false, std::memory_order_release);
        return true;
    }
    m_pending.store(false, std::memory_order_relaxed);

    const auto rate = static_cast<float>(m_sampleRate.load(std::memory_order_relaxed));
    bool designed = rate > 0.0f;
    if (designed && mode == 0)
        designed = configureTimeDomain(rate);
    else if (designed)
        configureKernels(*size, rate);

    if (designed)
        m_targetMode.store(mode, std::memory_order_release);
    else
        m_pending.store(true, std::memory_order_relaxed);
    const bool configured = !m_pending.load(std::memory_order_relaxed);
    m_configured.store(configured, std::memory_order_relaxed);
    m_inProgress.store(false, std::memory_order_release);

    adoptLinkedSettings();
    return configured;
}

bool BassfoldAlgo::configureTimeDomain(float rate) noexcept
{
    if (!(rate > 0.0f))
        return false;
    m_timeDomainDesignWaiting.store(true, std::memory_order_release);
    return true;
}

void BassfoldAlgo::adoptTimeDomainDesign() noexcept
{
    if (!m_timeDomainDesignWaiting.exchange(false, std::memory_order_acquire))
        return;
    BassfoldTimeDomain::Settings settings;
    settings.minFreq = slotValue(slotMinFreq);
    settings.maxFreq = slotValue(slotMaxFreq);
    settings.minWidth = slotValue(slotMinWidth);
    settings.maxWidth = slotValue(slotMaxWidth);
    settings.highPass = slotValue(slotHpfFreq);
    settings.phase = m_theta.load(std::memory_order_relaxed);
    m_timeDomain.configure(settings, static_cast<float>(m_sampleRate.load(std::memory_order_relaxed)));
}

void BassfoldAlgo::configureKernels(SpectralSize& size, float rate) noexcept
{
    // Only a new rate is written: the audio thread reads W's rate for the auto-phase search.
    if (size.width.getSampleRate() != rate)
        size.width.setSampleRate(rate);

    const float highPass = slotValue(slotHpfFreq);
    const float highPassHz = highPass > 0.0f ? BassfoldScales::hz(highPass) : -1.0f;
    FftBassfold::Shape shape;
    shape.highPassHz = highPassHz;
    shape.lowHz = BassfoldScales::hz(slotValue(slotMinFreq));
    shape.highHz = BassfoldScales::hz(slotValue(slotMaxFreq));
    shape.lowWidth = BassfoldScales::spectralWidth(slotValue(slotMinWidth));
    shape.highWidth = BassfoldScales::spectralWidth(slotValue(slotMaxWidth));
    size.width.setShape(shape);
    size.width.designKernel();

    size.monoLeft.setRotation(m_theta.load(std::memory_order_relaxed));
    size.monoRight.setRotation(0.0f);
    for (auto* mono : {&size.monoLeft, &size.monoRight})
    {
        mono->setHighPass(highPassHz);
        mono->setSource(&size.width);
    }
    size.width.commitKernel();
    size.monoLeft.commitKernel();
    size.monoRight.commitKernel();
}

//==============================================================================
int BassfoldAlgo::getSelectedLatency() const noexcept
{
    const int mode = modeOfChoice(choiceOf(slotAlgorithm));
    return mode == 0 ? 0 : kSizeShapes[sizeOfMode(mode)].latency();
}

BassfoldMixGains BassfoldAlgo::getMixGains() const noexcept
{
    BassfoldMixGains gains;
    const float monoTrim = m_monoTrim.load(std::memory_order_relaxed);
    switch (choiceOf(slotBassSource))
    {
        case 0:  gains.monoLeft = monoTrim; gains.monoRight = 0.0f; break;
        case 1:  gains.monoLeft = 0.0f; gains.monoRight = monoTrim; break;
        default: gains.monoLeft = gains.monoRight = monoTrim * 0.5f; break;
    }
    const auto stereo = BassfoldScales::balance(slotValue(slotBalance), m_stereoTrim.load(std::memory_order_relaxed));
    gains.stereoLeft = stereo.left;
    gains.stereoRight = stereo.right;

    switch (choiceOf(slotListenMode))
    {
        case 0:  gains.stereoLeft = gains.stereoRight = 0.0f; break;
        case 1:  gains.monoLeft = gains.monoRight = 0.0f; break;
        default: break;
    }
    return gains;
}

void BassfoldAlgo::followConfiguration() noexcept
{
    const int mode = m_targetMode.load(std::memory_order_acquire);
    const int sizeIndex = sizeOfMode(mode);
    const bool timeDomain = mode == 0;
    auto& size = *m_sizes[static_cast<size_t>(sizeIndex)];

    // A pair that starts streaming starts from silence, not from whatever it held when last used.
    const bool switched = sizeIndex != m_size || timeDomain != m_timeDomainMode;
    if (switched && !timeDomain && (sizeIndex != m_size || m_timeDomainMode))
    {
        size.left.reset();
        size.right.reset();
        size.bypassLeft.clear();
        size.bypassRight.clear();
    }
    if (switched && timeDomain)
        m_timeDomain.clear();
    m_size = sizeIndex;
    m_timeDomainMode = timeDomain;

    const int latency = timeDomain ? 0 : size.left.getLatency();
    const int previousLatency = m_latency.exchange(latency, std::memory_order_relaxed);
    if (switched || latency != previousLatency)
    {
        size.bypassLeft.setDelay(latency);
        size.bypassRight.setDelay(latency);
    }
    if (latency != previousLatency && m_reportLatency.load(std::memory_order_relaxed) && getProcessor() != nullptr)
        getProcessor()->setLatencySamples(latency);
}

void BassfoldAlgo::process(juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() < 2 || numSamples <= 0 || m_sizes[0] == nullptr)
        return;
    float* left = buffer.getWritePointer(0);
    float* right = buffer.getWritePointer(1);
    if (left == nullptr || right == nullptr)
        return;

    if (!m_configured.load(std::memory_order_relaxed))
        configure();
    followConfiguration();
    adoptTimeDomainDesign();

    const bool bypassed = isOn(slotBypass);
    m_bypassed = bypassed;
    auto& size = *m_sizes[static_cast<size_t>(m_size)];
    if (!bypassed)
        for (int i = 0; i < numSamples; ++i)
        {
            size.bypassLeft.process(left[i]);
            size.bypassRight.process(right[i]);
        }

    const auto gains = getMixGains();
    const bool analysisPre = m_analysisPre.load(std::memory_order_relaxed);
    if (m_timeDomainMode && !analysisPre)
        m_timeDomain.process(left, right, numSamples, gains, bypassed);
    runChunks(left, right, numSamples, bypassed);
    if (m_timeDomainMode && analysisPre)
        m_timeDomain.process(left, right, numSamples, gains, bypassed);

    if (bypassed)
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = size.bypassLeft.process(left[i]);
            right[i] = size.bypassRight.process(right[i]);
        }
    m_timeDomain.clearIfNotFinite();
}

void BassfoldAlgo::runChunks(float* left, float* right, int numSamples, bool bypassed) noexcept
{
    auto& size = *m_sizes[static_cast<size_t>(m_size)];
    FftFilter& leftFilter = m_timeDomainMode ? *m_analysisLeft : size.left;
    FftFilter& rightFilter = m_timeDomainMode ? *m_analysisRight : size.right;
    const bool discard = m_timeDomainMode || bypassed;
    const int hop = size.left.getHop();

    for (int start = 0; start < numSamples; start += hop)
    {
        const int count = std::min(hop, numSamples - start);
        leftFilter.pushInput(left + start, count);
        rightFilter.pushInput(right + start, count);
        const bool frameDone = leftFilter.processFrame();
        rightFilter.processFrame();
        leftFilter.pullOutput(discard ? m_discard.get() : left + start, count);
        rightFilter.pullOutput(discard ? m_discard.get() : right + start, count);

        // New kernels take effect on frame boundaries.
        if (frameDone && m_pending.load(std::memory_order_relaxed))
            configure();
    }
}

//==============================================================================
int BassfoldAlgo::sizeOfLength(int length) const noexcept
{
    for (int size = 0; size < numSizes; ++size)
        if (kSizeShapes[size].length == length && m_sizes[static_cast<size_t>(size)] != nullptr)
            return size;
    return -1;
}

void BassfoldAlgo::processSpectra(int length, Complex* left, Complex* right) noexcept
{
    const int sizeIndex = sizeOfLength(length);
    if (sizeIndex < 0)
        return;
    auto& size = *m_sizes[static_cast<size_t>(sizeIndex)];
    const bool feedFirst = m_analysisPre.load(std::memory_order_relaxed) || m_bypassed;
    if (feedFirst)
        feedAnalysers(size, left, right);

    if (!m_timeDomainMode)
    {
        const auto gains = getMixGains();
        if (isOn(slotAutoPhase) && choiceOf(slotBassSource) >= 2)
            followPhase(size, left, right);
        else
            m_autoPhaseActive = false;
        mixSpectra(size, left, right, gains);
    }

    if (!feedFirst)
        feedAnalysers(size, left, right);
}

void BassfoldAlgo::feedAnalysers(SpectralSize& size, const Complex* left, const Complex* right) noexcept
{
    size.leftSpectrum.observe(left);
    size.rightSpectrum.observe(right);
    const FreqDomainConvolution::ScopedFrontKernel width(size.width);
    size.widthKernel.observe(width.get());
}

void BassfoldAlgo::followPhase(SpectralSize& size, const Complex* left, const Complex* right) noexcept
{
    // Align the left mono part with the right one at the strongest bin below the low edge: jump
    // there first, then follow in small steps.
    const int last = std::min(size.left.getLength() / 2, size.width.binForFrequency(m_lowEdgeHz.load(std::memory_order_relaxed)));
    const bool wasActive = m_autoPhaseActive;
    m_autoPhaseActive = true;
    if (last <= 1)
        return;

    int strongest = 1;
    double strongestPower = -1.0;
    for (int k = 1; k < last; ++k)
        if (const double p = power(left[k]) + power(right[k]); p > strongestPower)
        {
            strongest = k;
            strongestPower = p;
        }

    const auto target = static_cast<float>(std::atan2(right[strongest].im, right[strongest].re)
                                           - std::atan2(left[strongest].im, left[strongest].re));
    if (!recursive_filter_detail::isFinite(target))
        return;
    const float theta = m_theta.load(std::memory_order_relaxed);
    const float difference = wrapPhase(target - theta);
    float step = difference;
    if (wasActive)
        step = difference > kPhaseStep ? kPhaseStep : (difference < -kPhaseStep ? -kPhaseStep : 0.0f);
    if (step == 0.0f)
        return;

    m_theta.store(wrapPhase(theta + step), std::memory_order_relaxed);
    m_pending.store(true, std::memory_order_relaxed);
    getProcessor()->requestProductConfiguration();
}

void BassfoldAlgo::mixSpectra(SpectralSize& size, Complex* left, Complex* right, const BassfoldMixGains& gains) noexcept
{
    const bool autoTrim = isOn(slotAutoTrim);
    float partsPower = 0.0f;
    float monoPower = 0.0f;
    {
        const FreqDomainConvolution::ScopedFrontKernel monoLeft(size.monoLeft);
        const FreqDomainConvolution::ScopedFrontKernel monoRight(size.monoRight);
        const FreqDomainConvolution::ScopedFrontKernel width(size.width);
        const Complex* a = monoLeft.get();
        const Complex* b = monoRight.get();
        const Complex* w = width.get();
        const int bins = size.left.getNumBins();
        for (int k = 0; k < bins; ++k)
        {
            const Complex leftMono = complexMultiply(a[k], left[k]);
            const Complex rightMono = complexMultiply(b[k], right[k]);
            const Complex mono = sum(scaled(leftMono, gains.monoLeft), scaled(rightMono, gains.monoRight));
            left[k] = sum(mono, scaled(complexMultiply(w[k], left[k]), gains.stereoLeft));
            right[k] = sum(mono, scaled(complexMultiply(w[k], right[k]), gains.stereoRight));
            if (autoTrim)
            {
                partsPower += static_cast<float>(power(leftMono) + power(rightMono));
                monoPower += 2.0f * static_cast<float>(power(mono));
            }
        }
    }
    if (autoTrim)
        followTrim(partsPower, monoPower);
    else
        m_autoTrimActive = false;
}

void BassfoldAlgo::followTrim(float partsPower, float monoPower) noexcept
{
    // Keeps the mono sum at the power of its parts; a frame with non-finite audio changes nothing.
    if (!recursive_filter_detail::isFinite(partsPower) || !recursive_filter_detail::isFinite(monoPower))
        return;
    float ratio = monoPower > 0.0f ? std::sqrt(0.5f * partsPower / monoPower) : 1.0f;
    const bool wasActive = m_autoTrimActive;
    m_autoTrimActive = true;
    if (wasActive && ratio >= kTrimLow && ratio <= kTrimHigh)
        return;
    if (wasActive)
        ratio = std::clamp(ratio, kTrimLow, kTrimHigh);

    const float monoTrim = m_monoTrim.load(std::memory_order_relaxed);
    m_monoTrim.store(std::clamp(ratio * monoTrim, 0.1f, 10.0f) * 0.3f + monoTrim * 0.7f, std::memory_order_relaxed);
    m_stereoTrim.store(m_stereoTrim.load(std::memory_order_relaxed) * 0.7f + 0.3f, std::memory_order_relaxed);
}

TsJuceObserverFrequencyDomain& BassfoldAlgo::getSpectrumObserver(int size, int side) noexcept
{
    auto& spectral = *m_sizes[static_cast<size_t>(size)];
    return side == 0 ? spectral.leftSpectrum : spectral.rightSpectrum;
}

TsJuceObserverFrequencyDomain& BassfoldAlgo::getWidthObserver(int size) noexcept
{
    return m_sizes[static_cast<size_t>(size)]->widthKernel;
}
