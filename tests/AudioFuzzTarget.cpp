// Input bytes as a session on one processor: host and editor parameter writes (any index, any
// value), blocks of any size and content, sample-rate and layout changes, bypass, bass-fold modes
// and delay seeks. After every block the latency is still the one the host was told, and once two
// blocks of ordinary input have passed through (after the latency) the output is finite.
#include "FuzzProcessorEnvironment.h"
#include "dsp/downmix/DownmixParameterIndex.h"
#include "framework/processor/TsSelector.h"

#include <cstdio>
#include <limits>

namespace
{
namespace Idx = DownmixParameterIndex;
using Set = juce::AudioChannelSet;

class ByteReader
{
public:
    ByteReader (const juce::uint8* bytes, size_t length) : data (bytes), size (length) {}

    bool empty() const { return position >= size; }
    int byte() { return position < size ? data[position++] : 0; }
    int word() { return byte() | (byte() << 8); }
    // 0..1 in 256 steps.
    float fraction() { return static_cast<float> (byte()) / 255.0f; }

private:
    const juce::uint8* data;
    size_t size;
    size_t position = 0;
};

// Values a host or a broken upstream plug-in may hand over, as samples or as parameter values.
float specialValue (int code, float fraction)
{
    constexpr float infinity = std::numeric_limits<float>::infinity();
    switch (code % 12)
    {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return infinity;
        case 2: return -infinity;
        case 3: return std::numeric_limits<float>::denorm_min();
        case 4: return -std::numeric_limits<float>::min() / 3.0f;
        case 5: return -0.0f;
        case 6: return 1.0f;
        case 7: return -1.0f;
        case 8: return 1.0e20f;
        case 9: return std::numeric_limits<float>::max();
        case 10: return fraction * 3.0f - 1.0f; // beyond both ends of 0..1
        default: return fraction;
    }
}

// Far beyond full scale, but what a mixer's floating-point bus can carry.
constexpr float ordinaryLimit = 1.0e6f;

bool isOrdinary (float sample) { return std::isfinite (sample) && std::abs (sample) <= ordinaryLimit; }

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "audio session: %s\n", what);
    std::abort();
}

struct Layout
{
    Set input, output;
};

const Layout& layoutFor (int code)
{
    static const Layout layouts[] = { { Set::create7point1(), Set::stereo() },         { Set::create5point1(), Set::stereo() },
                                      { Set::create7point1SDDS(), Set::stereo() },     { Set::create5point1(), Set::create5point1() },
                                      { Set::create7point1(), Set::create7point1() }, { Set::create7point1SDDS(), Set::create7point1SDDS() } };
    return layouts[code % 6];
}

double sampleRateFor (int code, int word)
{
    static const double rates[] = { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0,
                                    88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };
    constexpr int numRates = static_cast<int> (std::size (rates));
    if (code % (numRates + 1) < numRates)
        return rates[code % (numRates + 1)];
    return 8000.0 + (384000.0 - 8000.0) * word / 65535.0;
}

// Parameters of the bass-fold stage that switch its mode rather than tune it.
constexpr int bassFoldSwitches[] = { Idx::bassFoldOn, Idx::algorithm, Idx::listenMode, Idx::bassSource,
                                     Idx::busMode, Idx::algorithmChangeSafety, Idx::analysisThirds };

class Session
{
public:
    Session (ZephraDownmixProcessor& processorToDrive) : processor (processorToDrive)
    {
        for (int index = 0; index < processor.getNumHostParameters(); ++index)
            indices.push_back (index);
        for (int index = 0; index < processor.getNumPersistentParameters(); ++index)
            indices.push_back (TsJuceProcessorBase::persistentBase + index);
        for (int index = 0; index < processor.getNumTransientParameters(); ++index)
            indices.push_back (TsJuceProcessorBase::transientBase + index);
        for (const int unknown : { -1, processor.getNumHostParameters(), TsJuceProcessorBase::noParameter, 1 << 20 })
            indices.push_back (unknown);

        changeLayout (0);
    }

    void run (ByteReader& input)
    {
        // Bounds the time one input takes; longer sessions are chains of shorter ones.
        for (int operations = 0; operations < 48 && ! input.empty(); ++operations)
        {
            switch (input.byte() % 9)
            {
                case 0: processor.setParameter (input.word() % (processor.getNumHostParameters() + 2), parameterValue (input)); break;
                case 1: writeAsEditor (indices[static_cast<size_t> (input.word()) % indices.size()], parameterValue (input)); break;
                case 2:
                {
                    const int index = bassFoldSwitches[static_cast<size_t> (input.byte()) % std::size (bassFoldSwitches)];
                    writeAsEditor (index, TsSelector::toValue (input.byte() % 8));
                    break;
                }
                case 3: writeAsEditor (Idx::seekDelay, input.byte() % 2 == 0 ? 1.0f : 0.0f); break;
                case 4:
                {
                    const int code = input.byte();
                    sampleRate = sampleRateFor (code, input.word());
                    announcedBlock = input.word() % 8193;
                    prepare();
                    break;
                }
                case 5: changeLayout (input.byte()); break;
                case 6: hostBypass = ! hostBypass; break;
                default: processBlock (input); break;
            }
        }
    }

private:
    float parameterValue (ByteReader& input)
    {
        const int code = input.byte();
        return specialValue (code, input.fraction());
    }

    void writeAsEditor (int index, float value)
    {
        processor.beginEditorGesture (index, "Fuzz");
        processor.setParameterInternal (index, value, true, false, false, true);
        processor.endEditorGesture (index);
    }

    void prepare()
    {
        processor.releaseResources();
        processor.prepareToPlay (sampleRate, announcedBlock);
        if (processor.getLatencySamples() != processor.getChainLatency())
            fail ("the prepared latency is not the chain's");
    }

    void changeLayout (int code)
    {
        const auto& layout = layoutFor (code);
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout.input);
        buses.outputBuses.add (layout.output);
        processor.releaseResources();
        if (! processor.setBusesLayout (buses))
            fail ("a supported layout was refused");
        prepare();
    }

    void processBlock (ByteReader& input)
    {
        const int width = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        const int shape = input.byte();
        // Now and then a host hands over fewer channels than the layout has.
        const int channels = shape % 16 == 15 ? 1 + shape / 16 % width : width;
        const int numSamples = input.byte() % 4 == 0 ? input.word() % 8193 : input.byte() * 4;
        block.setSize (channels, numSamples, false, false, true);
        const bool ordinary = fill (input, shape);

        // Only the message thread tells the host a new latency; the prepare told the chain's.
        const int latency = processor.getLatencySamples();
        juce::MidiBuffer midi;
        if (hostBypass)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);

        if (processor.getLatencySamples() != latency)
            fail ("the audio thread changed the latency");
        if (numSamples == 0)
            return;

        // What came in before the latency may still come out; two blocks after it must be clean.
        if (! ordinary)
        {
            ordinarySamples = 0;
            blocksAfterLatency = 0;
            return;
        }
        if (ordinarySamples >= latency)
            ++blocksAfterLatency;
        ordinarySamples += numSamples;
        if (blocksAfterLatency > 2)
            for (int channel = 0; channel < std::min (channels, processor.getTotalNumOutputChannels()); ++channel)
                for (int i = 0; i < numSamples; ++i)
                    if (! std::isfinite (block.getSample (channel, i)))
                        fail ("non-finite output after ordinary input");
    }

    // Returns whether every sample is ordinary.
    bool fill (ByteReader& input, int shape)
    {
        const int numSamples = block.getNumSamples();
        const int signal = shape / 4 % 6;
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getWritePointer (channel);
            for (int i = 0; i < numSamples; ++i, ++clock)
            {
                switch (signal)
                {
                    case 0: samples[i] = 0.0f; break;
                    case 1: samples[i] = std::sin (static_cast<float> (clock % 4800) * 0.013f * static_cast<float> (channel + 1)); break;
                    case 2: samples[i] = static_cast<float> (noise.nextInt (65536)) / 32768.0f - 1.0f; break;
                    case 3: samples[i] = (clock / (channel + 20)) % 2 == 0 ? 1.0f : -1.0f; break;
                    case 4: samples[i] = std::numeric_limits<float>::denorm_min() * static_cast<float> (noise.nextInt (100)); break;
                    default: samples[i] = 1.0f; break;
                }
            }
        }

        const int spikes = shape % 4;
        for (int spike = 0; spike < spikes && numSamples > 0; ++spike)
        {
            const int channel = input.byte() % block.getNumChannels();
            const int at = input.word() % numSamples;
            const int code = input.byte();
            block.setSample (channel, at, specialValue (code, input.fraction()));
        }

        bool ordinary = true;
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < numSamples; ++i)
                ordinary = ordinary && isOrdinary (block.getSample (channel, i));
        return ordinary;
    }

    ZephraDownmixProcessor& processor;
    std::vector<int> indices;
    double sampleRate = 48000.0;
    int announcedBlock = 512;
    bool hostBypass = false;
    // Ordinary input since the last block that was not, and the blocks that began past the latency;
    // at the start nothing else ever came in.
    juce::int64 ordinarySamples = ZephraDownmixProcessor::baseLatency;
    int blocksAfterLatency = 2;
    juce::AudioBuffer<float> block;
    juce::Random noise { 1 };
    juce::int64 clock = 0;
};

FuzzProcessorEnvironment& environment()
{
    static FuzzProcessorEnvironment instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    // A fresh processor and machine store for every input, so that an input replays alone.
    auto& processor = environment().renew();
    ByteReader input (data, size);
    Session (processor).run (input);
    return 0;
}

juce::MemoryBlock makeOwnFuzzSeed()
{
    const juce::uint8 session[] = {
        7, 8, 1, 128,               // 512 samples of noise
        7, 9, 1, 128, 0, 10, 0, 0, 0, // again, with a NaN on the first channel
        7, 4, 1, 128, 7, 4, 1, 128, 7, 4, 1, 128, // three blocks of a sine
        5, 1,                       // 5.1 to stereo
        4, 8, 0, 0, 0, 4,           // 96 kHz, 1024 announced
        2, 0, 1,                    // bass fold on
        7, 4, 0, 0, 16,             // 4096 samples: more than announced
        3, 0,                       // a delay seek
        6, 8, 4, 1, 255             // bypassed by the host: 1020 samples
    };
    return { session, sizeof session };
}
