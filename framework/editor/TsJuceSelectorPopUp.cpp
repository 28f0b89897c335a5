#include "framework/editor/TsJuceSelectorPopUp.h"

#include "framework/editor/TsOglComponent.h"
#include "framework/processor/TsSelector.h"

TsJuceSelectorPopUp::TsJuceSelectorPopUp (const juce::String& componentName) : TsJuceControlWithHelpers (componentName) {}

void TsJuceSelectorPopUp::setRows (const juce::StringArray& texts, int rowHeight)
{
    waitUntilNotInRender();
    const juce::SpinLock::ScopedLockType replacing (getTextLock());
    m_rows = texts;
    m_nRowHeight = std::max (1, rowHeight);
}

int TsJuceSelectorPopUp::getChosenRow() const noexcept
{
    return TsSelector::fromValue (getValue());
}

void TsJuceSelectorPopUp::mouseDown (const juce::MouseEvent& e)
{
    if (interceptMouseDown (e) || isDisabled())
        return;
    const int row = static_cast<int> (e.position.y) / m_nRowHeight.load();
    if (row < 0 || row >= m_rows.size())
        return;

    beginGesture();
    setValue (TsSelector::toValue (row), false);
    endGesture();
}

void TsJuceSelectorPopUp::render (double)
{
    auto* surface = getSurface();
    const int rowHeight = m_nRowHeight.load();
    const juce::SpinLock::ScopedLockType reading (getTextLock());
    for (int row = 0; row < m_rows.size(); ++row)
    {
        const juce::Rectangle<int> box (0, row * rowHeight, getWidth(), rowHeight);
        surface->setColour (withOpacity (row % 2 == 0 ? evenRowColour : oddRowColour));
        surface->fillRect (box.toFloat());
        surface->setColour (withOpacity (0xffffffff));
        surface->drawText (getFontSize(), box.reduced (4, 0), m_rows[row], TsOglJustification::left);
    }
}
