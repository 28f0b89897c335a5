/*
 * Records one parameter change for the undo manager. perform writes the new value through the
 * processor and undo writes the old one. Successive changes to the same parameter merge into one
 * action.
 */
#include "TsJuceUndoableAction.h"
#include "TsJuceProcessorBase.h"

TsJuceUndoableAction::TsJuceUndoableAction (TsJuceProcessorBase& owner, int parameterIndex, float valueBefore,
                                            float valueAfter, bool shouldNotifyHost, bool alreadyApplied)
    : processor (owner), index (parameterIndex), oldValue (valueBefore), newValue (valueAfter),
      notifyHost (shouldNotifyHost), skipNextPerform (alreadyApplied)
{
}

bool TsJuceUndoableAction::perform()
{
    if (! skipNextPerform)
        processor.applyParameterValue (index, newValue, notifyHost);

    // A redo is the user's doing, whatever made the first change: the host must hear of it.
    skipNextPerform = false;
    notifyHost = true;
    return true;
}

bool TsJuceUndoableAction::undo()
{
    processor.applyParameterValue (index, oldValue, notifyHost);
    return true;
}

juce::UndoableAction* TsJuceUndoableAction::createCoalescedAction (juce::UndoableAction* nextAction)
{
    auto* next = dynamic_cast<TsJuceUndoableAction*> (nextAction);
    // For example, 0.2→0.5 followed by 0.5→0.7 merges into one 0.2→0.7 action.
    if (next == nullptr || next->index != index || next->newValue == newValue)
        return nullptr;

    return new TsJuceUndoableAction (processor, index, oldValue, next->newValue, notifyHost);
}
