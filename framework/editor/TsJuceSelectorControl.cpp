#include "framework/editor/TsJuceSelectorControl.h"

#include "framework/editor/TsOglComponent.h"
#include "framework/processor/TsSelector.h"

TsJuceSelectorControl::TsJuceSelectorControl (const juce::String& componentName)
    : TsJuceControlWithHelpers (componentName), m_outside (componentName + " outside"), m_popUp (componentName + " list")
{
    m_outside.setBackgroundColour (outsideColour, TsJuceButton::allStates);
    m_outside.setHoverHighlight (false);
    m_outside.addListener (*this);
    m_popUp.addListener (*this);
}

TsJuceSelectorControl::~TsJuceSelectorControl()
{
    changeOglTree (getSurface(), [this] {
        if (auto* parent = m_popUp.getParentComponent())
        {
            parent->removeChildComponent (&m_popUp);
            parent->removeChildComponent (&m_outside);
        }
    });
}

void TsJuceSelectorControl::setItems (const juce::StringArray& texts, int firstValue)
{
    waitUntilNotInRender();
    const juce::SpinLock::ScopedLockType replacing (getTextLock());
    m_items = texts;
    m_nFirstValue = firstValue;
}

void TsJuceSelectorControl::setItemValues (const juce::Array<int>& values)
{
    waitUntilNotInRender();
    const juce::SpinLock::ScopedLockType replacing (getTextLock());
    m_itemValues = values;
}

void TsJuceSelectorControl::setFreeText (const juce::String& text)
{
    waitUntilNotInRender();
    const juce::SpinLock::ScopedLockType replacing (getTextLock());
    m_freeText = text;
}

int TsJuceSelectorControl::getSelectedItem() const
{
    const int n = TsSelector::fromValue (getValue());
    if (! m_itemValues.isEmpty())
        return m_itemValues.indexOf (n);
    const int item = n - m_nFirstValue;
    return juce::isPositiveAndBelow (item, m_items.size()) ? item : noItem;
}

float TsJuceSelectorControl::getValueOfItem (int item) const
{
    return TsSelector::toValue (m_itemValues.isEmpty() ? m_nFirstValue + item : m_itemValues[item]);
}

void TsJuceSelectorControl::mouseDown (const juce::MouseEvent& e)
{
    if (interceptMouseDown (e) || isDisabled())
        return;

    beginGesture();
    if (m_mode == Mode::popUp)
    {
        openPopUp();
        return;
    }
    m_nDragStartItem = getSelectedItem();
    m_dragStartY = e.position.y;
    m_bDragMoved = false;
}

void TsJuceSelectorControl::mouseDrag (const juce::MouseEvent& e)
{
    if (interceptMouseDrag (e) || isDisabled() || m_mode != Mode::drag || m_items.isEmpty())
        return;

    const int steps = static_cast<int> ((m_dragStartY - e.position.y) / pixelsPerDragStep);
    m_bDragMoved = m_bDragMoved || steps != 0;
    const int item = juce::jlimit (0, m_items.size() - 1, std::max (0, m_nDragStartItem) + steps);
    setValue (getValueOfItem (item), true);
}

void TsJuceSelectorControl::mouseUp (const juce::MouseEvent& e)
{
    if (interceptMouseUp (e) || isDisabled() || m_mode != Mode::drag || ! isGestureActive())
        return;
    if (m_bDragMoved)
        endGesture();
    else
        openPopUp();
}

juce::Component& TsJuceSelectorControl::getPopUpHost()
{
    if (auto* surface = getSurface())
        return *surface;
    return *getTopLevelComponent();
}

void TsJuceSelectorControl::openPopUp()
{
    auto& host = getPopUpHost();
    const int rowHeight = getFontSize() + 2;
    m_popUp.setRows (m_items, rowHeight);
    m_popUp.setFontSize (getFontSize());

    const auto area = host.getLocalArea (this, getLocalBounds());
    const int height = rowHeight * m_items.size();
    const bool above = area.getBottom() + height > host.getHeight() - bottomMargin;
    changeOglTree (getSurface(), [&] {
        m_outside.setBounds (host.getLocalBounds());
        m_popUp.setBounds (area.getX(), above ? area.getY() - height : area.getBottom(), area.getWidth(), height);
        host.addAndMakeVisible (m_outside);
        host.addAndMakeVisible (m_popUp);
    });
    m_outside.setOwner (getOwner());
    m_popUp.setOwner (getOwner());
}

void TsJuceSelectorControl::closePopUp()
{
    m_popUp.setVisible (false);
    m_outside.setVisible (false);
}

void TsJuceSelectorControl::controlGestureStarted (TsJuceControl& control)
{
    // A click outside the list closes it and chooses nothing.
    if (&control != &m_outside)
        return;
    closePopUp();
    if (isGestureActive())
        endGesture();
}

void TsJuceSelectorControl::controlGestureEnded (TsJuceControl& control)
{
    if (&control != &m_popUp)
        return;
    const int row = m_popUp.getChosenRow();
    closePopUp();
    setValue (getValueOfItem (row), true);
    if (isGestureActive())
        endGesture();
}

void TsJuceSelectorControl::render (double)
{
    advanceHoverLevel();
    fillBounds (TsJuceSelectorPopUp::evenRowColour);
    const juce::SpinLock::ScopedLockType reading (getTextLock());
    const int item = getSelectedItem();
    const auto& shown = m_freeText.isNotEmpty() ? m_freeText : m_items[item];
    if (auto* surface = getSurface())
    {
        surface->setColour (withOpacity (0xffffffff));
        surface->drawText (getFontSize(), getLocalBounds().reduced (4, 0), shown, TsOglJustification::left);
    }
}
