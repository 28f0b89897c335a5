#pragma once

#include "dsp/spectral/BassfoldKernels.h"
#include "dsp/spectral/BassfoldTimeDomain.h"
#include "dsp/spectral/FftFilter.h"
#include "dsp/spectral/TsJuceAlgorithm.h"
#include "dsp/spectral/TsJuceObserver.h"
#include "framework/processor/CDelayFilter.h"
#include "framework/processor/TsJuceProcessorBase.h"

#include <array>
#include <atomic>
#include <memory>

// Callback of the left filters: keeps the left spectrum of the frame for its partner.
class FilterCallBack0 : public FftFilterCallBack
{
public:
    void processSpectrum(int, Complex* spectrum, void*) override { lastSpectrum = spectrum; }
};

// Callback of the right filters (partner 0: the left callback): takes the kept left spectrum and
// hands both spectra of the frame to the algorithm given as user data.
class FilterCallBack1 : public FftFilterCallBack
{
public:
    void processSpectrum(int length, Complex* spectrum, void* userData) override;
};

// The frame of a spectral mode. Its output is complete one hop after its input began, and the
// overlap-added tail centres it half a tail later.
struct BassfoldSizeShape
{
    int length, tail, widthPower;
    constexpr int latency() const noexcept { return length - tail + tail / 2; }
};

// The bass-fold: makes the low end of output channels 0 and 1 mono and keeps the rest stereo,
// in a time-domain mode (crossover split, no latency) or one of two linear-phase spectral modes
// (2048 or 8192 points, 1280 or 5120 samples of latency).
//
// Threads: process and the frame work run on the audio thread. configure runs there (first block,
// frame boundaries) and on the processor's timer; an in-progress flag keeps the two apart. The
// timer's configuration only designs coefficients and kernels (swapped under the kernel locks) and
// names the mode; the audio thread switches the streams itself at its next block.
class BassfoldAlgo : public TsJuceAlgorithm<TsJuceProcessorBase>
{
public:
    enum Slot : int
    {
        slotBypass = 0, slotHpfFreq, slotListenMode, slotBassSource, slotBusMode, slotAlgorithm, slotShowBaseMenu,
        slotMinFreq, slotTrimMono, slotAutoTrim, slotTrimStereo, slotPhase, slotAutoPhase, slotMaxFreq,
        slotLinkInstances, slotAlgorithmChangeSafety, slotBalance, slotMinWidth, slotMaxWidth, slotAnalysisView, slotSpare
    };
    // Binding flag: changes of the parameter need no configuration.
    static constexpr std::uint8_t flagNoConfiguration = 1;
    static constexpr int numSizes = 2;
    static constexpr float frequencyMargin = 0.025f; // normalised distance kept between the edges

    // The frames of the spectral modes, 2048 and 8192 points.
    static constexpr BassfoldSizeShape sizeShapes[numSizes] = {{2048, 1536, 2}, {8192, 6144, 1}};
    static constexpr int longestLatency = sizeShapes[numSizes - 1].latency();

    BassfoldAlgo();
    ~BassfoldAlgo() override;

    // [setup thread] Binds the slots to the product's parameters.
    void bindParameters() noexcept;
    // [setup thread] Once: builds the filters, kernels, delay lines and analysers of both sizes.
    void prepare() override;
    // [audio thread] Channels 0 and 1 in place; fewer channels are left alone.
    void process(juce::AudioBuffer<float>& buffer) override;

    // [any thread] Applies the parameters; answers whether everything is configured. Also keeps
    // linked instances in step.
    bool configure() noexcept;
    // [any thread] A bound parameter changed.
    void parameterChanged(int index);
    // [setup thread] Reads trims, phase, low edge and analysis point from the parameters and marks
    // everything for configuration, without the ordering, refusal and link rules.
    void takeParameters() noexcept;
    // [setup thread] The rate the filters are designed for.
    void setSampleRate(double rate) noexcept;
    // [setup thread, audio stopped] Every stream and section starts again from silence.
    void resetStreams() noexcept;
    void setReportsLatency(bool report) noexcept { m_reportLatency.store(report, std::memory_order_relaxed); }

    // [audio thread] The frame work on the two spectra of one frame (length/2 + 1 bins each).
    void processSpectra(int length, Complex* left, Complex* right) noexcept;

    // [any thread] The delay of the mode the audio thread runs.
    int getLatency() const noexcept { return m_latency.load(std::memory_order_relaxed); }
    // [any thread] The delay of the mode `Algorithm` selects; the audio thread takes it up at its
    // next block once configured.
    int getSelectedLatency() const noexcept;
    bool wasModeChangeRefused() const noexcept { return m_modeChangeRefused.load(std::memory_order_relaxed); }
    float getPhaseRotation() const noexcept { return m_theta.load(std::memory_order_relaxed); }
    float getMonoTrim() const noexcept { return m_monoTrim.load(std::memory_order_relaxed); }
    float getStereoTrim() const noexcept { return m_stereoTrim.load(std::memory_order_relaxed); }
    bool isConfigured() const noexcept { return m_configured.load(std::memory_order_relaxed); }
    BassfoldMixGains getMixGains() const noexcept;

    // Analysers (not drawn by this product): spectra of each size (side 0 left, 1 right) and W.
    TsJuceObserverFrequencyDomain& getSpectrumObserver(int size, int side) noexcept;
    TsJuceObserverFrequencyDomain& getWidthObserver(int size) noexcept;

private:
    struct SpectralSize
    {
        SpectralSize(int length, int tail, int widthPower, FilterCallBack0& leftCallBack, FilterCallBack1& rightCallBack, void* user);

        FftFilterWithCallBack left, right;
        FftBassfoldInverse monoLeft, monoRight; // A, B
        FftBassfold width;                      // W
        CDelayFilter<float> bypassLeft, bypassRight;
        TsJuceObserverFrequencyDomain leftSpectrum, rightSpectrum, widthKernel;
    };

    bool isOn(int slot) const noexcept { return slotValue(slot) != 0.0f; }
    int choiceOf(int slot) const noexcept;
    void write(int slot, float value);
    void keepFrequenciesInOrder(int slot);
    void refuseModeChange(float previous);
    void shareLinkedSettings(int slot, bool changed);
    void adoptLinkedSettings();

    bool configureTimeDomain(float rate) noexcept;
    void configureKernels(SpectralSize& size, float rate) noexcept;

    void followConfiguration() noexcept;
    // [audio thread] Designs the time-domain filters from the settings handed over last.
    void adoptTimeDomainDesign() noexcept;
    void runChunks(float* left, float* right, int numSamples, bool bypassed) noexcept;
    void feedAnalysers(SpectralSize& size, const Complex* left, const Complex* right) noexcept;
    void followPhase(SpectralSize& size, const Complex* left, const Complex* right) noexcept;
    void mixSpectra(SpectralSize& size, Complex* left, Complex* right, const BassfoldMixGains& gains) noexcept;
    void followTrim(float monoPower, float sumPower) noexcept;
    int sizeOfLength(int length) const noexcept;

    FilterCallBack0 m_leftCallBack;
    FilterCallBack1 m_rightCallBack;
    std::array<std::unique_ptr<SpectralSize>, numSizes> m_sizes;
    std::unique_ptr<FftFilter> m_analysisLeft, m_analysisRight;
    BassfoldTimeDomain m_timeDomain;
    std::unique_ptr<float[]> m_discard;

    // A configuration asks the audio thread, which runs the time-domain filters, to design them: a
    // design written while they run leaves them in a mixture of two designs while its writer is
    // paused, and such a mixture can be unstable. Settings read while one changes mix valid values,
    // which make a valid design.
    std::atomic<bool> m_timeDomainDesignWaiting{false};

    // Written by parameter changes (any thread) and the adaptive frame work (audio thread).
    std::atomic<float> m_monoTrim{1.0f};
    std::atomic<float> m_stereoTrim{1.0f};
    std::atomic<float> m_theta{0.0f};
    std::atomic<float> m_lowEdgeHz{90.0f};
    std::atomic<bool> m_analysisPre{false};
    std::atomic<double> m_sampleRate{44100.0};

    std::atomic<bool> m_configured{false};
    std::atomic<bool> m_pending{true};
    std::atomic<bool> m_inProgress{false};
    std::atomic<bool> m_modeChangeRefused{false};
    std::atomic<bool> m_writingBack{false};
    std::atomic<bool> m_reportLatency{true};
    std::atomic<int> m_latency{0};
    // The mode the last configuration designed for, taken up by the audio thread.
    std::atomic<int> m_targetMode{0};

    // Audio thread only.
    int m_size = -1;
    bool m_timeDomainMode = true;
    bool m_bypassed = false;
    bool m_autoPhaseActive = false;
    bool m_autoTrimActive = false;
};
