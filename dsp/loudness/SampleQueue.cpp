#include "SampleQueue.h"

SampleQueue::SampleQueue (int numChannels, int capacity)
    : fifo (capacity), storage (numChannels, capacity), channelData (storage.getArrayOfWritePointers()), numStored (numChannels)
{
    for (int channel = 0; channel < numStored; ++channel)
        juce::FloatVectorOperations::clear (channelData[channel], capacity);
}

bool SampleQueue::push (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (fifo.getFreeSpace() < numSamples)
        return false;

    const auto write = fifo.write (numSamples);
    const auto copy = [&] (int target, int count, int offset)
    {
        for (int channel = 0; channel < numStored; ++channel)
        {
            if (channel < numChannels)
                juce::FloatVectorOperations::copy (channelData[channel] + target, channels[channel] + offset, count);
            else
                juce::FloatVectorOperations::clear (channelData[channel] + target, count);
        }
    };
    if (write.blockSize1 > 0)
        copy (write.startIndex1, write.blockSize1, 0);
    if (write.blockSize2 > 0)
        copy (write.startIndex2, write.blockSize2, write.blockSize1);
    return true;
}

int SampleQueue::pop (juce::AudioBuffer<float>& into) noexcept
{
    const auto read = fifo.read (std::min (fifo.getNumReady(), into.getNumSamples()));
    const int channels = std::min (into.getNumChannels(), numStored);
    for (int channel = 0; channel < channels; ++channel)
    {
        float* target = into.getWritePointer (channel);
        juce::FloatVectorOperations::copy (target, channelData[channel] + read.startIndex1, read.blockSize1);
        juce::FloatVectorOperations::copy (target + read.blockSize1, channelData[channel] + read.startIndex2, read.blockSize2);
    }
    return read.blockSize1 + read.blockSize2;
}

void SampleQueue::discard() noexcept
{
    fifo.read (fifo.getNumReady());
}
