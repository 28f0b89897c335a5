#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

// Writes a WAVE_FORMAT_EXTENSIBLE file that names its speakers (channel mask) and carries broadcast
// chunks (bext, iXML) through unchanged: 24-bit integer or 32-bit float samples, RF64 once the file
// outgrows a RIFF header. The sizes are written when the writer is destroyed.
class ExtensibleWavWriter : public juce::AudioFormatWriter
{
public:
    struct Layout
    {
        double sampleRate = 48000.0;
        int numChannels = 2;
        bool floatingPoint = false;
        std::uint32_t channelMask = 0;
        juce::MemoryBlock bext, ixml;
    };

    // Takes ownership of the stream, which must be able to seek back to the header.
    ExtensibleWavWriter (juce::OutputStream* stream, const Layout& layout);
    ~ExtensibleWavWriter() override;

    // Integer samples as JUCE passes them (full-scale 32-bit, written as their top 24 bits), or
    // floats when the writer is floating-point.
    bool write (const int** samples, int numSamples) override;

private:
    void writeHeader();
    int bytesPerFrame() const { return static_cast<int> (numChannels) * static_cast<int> (bitsPerSample) / 8; }

    juce::MemoryBlock bext, ixml;
    std::uint32_t channelMask;
    std::uint64_t framesWritten = 0;
    std::int64_t headerEnd = 0;
    juce::MemoryBlock frameBytes;
    bool writeFailed = false;
};
