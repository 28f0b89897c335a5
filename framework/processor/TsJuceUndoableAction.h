#pragma once

#include <juce_data_structures/juce_data_structures.h>

class TsJuceProcessorBase;

// One parameter write in the undo history. An action recorded after the fact (the value was already
// stored on another thread) skips its first perform.
class TsJuceUndoableAction : public juce::UndoableAction
{
public:
    TsJuceUndoableAction (TsJuceProcessorBase& owner, int parameterIndex, float valueBefore, float valueAfter,
                          bool shouldNotifyHost, bool alreadyApplied = false);

    bool perform() override;
    bool undo() override;
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* nextAction) override;

    int getIndex() const noexcept { return index; }
    float getOldValue() const noexcept { return oldValue; }
    float getNewValue() const noexcept { return newValue; }

private:
    TsJuceProcessorBase& processor;
    int index;
    float oldValue;
    float newValue;
    bool notifyHost;
    bool skipNextPerform;
};
