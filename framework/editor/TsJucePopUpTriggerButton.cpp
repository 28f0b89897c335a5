/*
 * Implements both pop-up kinds: a plain pop-up shown and hidden from valueChanged as the button
 * toggles, and a framed pop-up that openPopUp places on the owning surface with three helper
 * buttons: a full-surface background, a disabled frame and a close button. The trigger listens to
 * all of these; a gesture starting on the background or close button calls closePopUp, and a
 * gesture ending in the plain pop-up switches the button off. Every change to the surface's
 * children is made inside changeOglTree, and the owner editor is handed down so the helpers and
 * the pop-up render with the same editor.
 */
#include "framework/editor/TsJucePopUpTriggerButton.h"

#include "framework/editor/TsOglComponent.h"

TsJucePopUpTriggerButton::TsJucePopUpTriggerButton (const juce::String& componentName)
    : TsJuceButton (componentName), m_btnPopUpBackground (componentName + ".m_btnPopUpBackground"), m_btnPopUp (componentName + ".m_btnPopUp")
{
    m_btnPopUp.setBackgroundColour (frameColour, allStates);
    m_btnClose.setText ("Close", allStates);
    for (auto* button : { &m_btnPopUpBackground, &m_btnPopUp, &m_btnClose })
    {
        button->setHoverHighlight (button == &m_btnClose);
        button->setReadoutOnHover (false);
        button->setVisible (false);
        // Listening to the helpers is what lets controlGestureStarted close on background and
        // close-button clicks.
        button->addListener (*this);
    }
    // A click on the frame does nothing.
    m_btnPopUp.setDimWhenDisabled (false);
    m_btnPopUp.setDisabled (true);
}

TsJucePopUpTriggerButton::~TsJucePopUpTriggerButton()
{
    // The plain pop-up loses its listener, the framed pop-up leaves the surface, then the helper
    // buttons leave whatever parent holds them, so no parent keeps a pointer to these members once
    // they are destroyed.
    setPopUp (nullptr);
    detachFramedPopUp();
    changeOglTree (getSurface(), [this] {
        for (auto* button : { &m_btnPopUpBackground, &m_btnPopUp, &m_btnClose })
            if (auto* parent = button->getParentComponent())
                parent->removeChildComponent (button);
    });
}

void TsJucePopUpTriggerButton::detachFramedPopUp()
{
    // Clearing the pointer first makes a second call, such as the destructor's after a subclass
    // already detached, do nothing.
    auto* popUp = std::exchange (m_pFramedPopUp, nullptr);
    if (popUp == nullptr)
        return;
    popUp->removeListener (*this);
    changeOglTree (getSurface(), [popUp] {
        if (auto* parent = popUp->getParentComponent())
            parent->removeChildComponent (popUp);
    });
}

void TsJucePopUpTriggerButton::setOwner (TsOglEditor* editor)
{
    TsJuceButton::setOwner (editor);
    for (auto* button : { &m_btnPopUpBackground, &m_btnPopUp, &m_btnClose })
        button->setOwner (editor);
    if (m_pFramedPopUp != nullptr)
        m_pFramedPopUp->setOwner (editor);
}

void TsJucePopUpTriggerButton::setPopUp (TsJuceControl* popUp)
{
    if (m_pPopUp != nullptr)
        m_pPopUp->removeListener (*this);
    m_pPopUp = popUp;
    if (m_pPopUp != nullptr)
    {
        m_pPopUp->addListener (*this);
        // A newly given pop-up at once matches the button's current on or off state.
        showPopUp (isOn());
    }
}

bool TsJucePopUpTriggerButton::isPopUpOpen() const noexcept
{
    // With a framed pop-up, openness follows the frame button, which closePopUp hides.
    if (m_pFramedPopUp != nullptr)
        return m_btnPopUp.isVisible();
    return m_pPopUp != nullptr && m_pPopUp->isVisible();
}

void TsJucePopUpTriggerButton::valueChanged()
{
    TsJuceButton::valueChanged();
    showPopUp (isOn());
}

void TsJucePopUpTriggerButton::showPopUp (bool show)
{
    // Nothing changes when already in the asked state, so a shown pop-up is not brought to the
    // front again.
    if (m_pPopUp == nullptr || show == m_pPopUp->isVisible())
        return;
    m_pPopUp->setVisible (show);
    if (show)
        m_pPopUp->toFront (false);
}

void TsJucePopUpTriggerButton::mouseDown (const juce::MouseEvent& e)
{
    TsJuceButton::mouseDown (e);
    // The base press always runs; the framed pop-up opens only when the press is neither
    // intercepted nor disabled.
    if (! interceptMouseDown (e) && ! isDisabled())
        openPopUp();
}

void TsJucePopUpTriggerButton::setFrameBounds (juce::Rectangle<int> bounds)
{
    m_btnPopUp.setBounds (bounds);
    // An existing framed pop-up follows the frame; one made later is sized from the frame by
    // openPopUp.
    if (m_pFramedPopUp != nullptr)
        m_pFramedPopUp->setBounds (bounds);
}

void TsJucePopUpTriggerButton::openPopUp()
{
    auto* surface = getSurface();
    auto* popUp = framedPopUp();
    if (surface == nullptr || popUp == nullptr)
        return;

    m_pFramedPopUp = popUp;
    m_btnPopUpBackground.setBackgroundColour (m_bAlternativeBackground ? alternativeBackgroundColour : backgroundColour, allStates);
    // Without set bounds the frame is the surface inset 30 px on each side: an 800x600 surface
    // gives 30,30,740x540.
    if (m_btnPopUp.getBounds().isEmpty())
        m_btnPopUp.setBounds (surface->getLocalBounds().reduced (frameInset));
    const auto frame = m_btnPopUp.getBounds();
    // The close button is 52x16 at 74 px from the frame's right and 28 px above its bottom: that
    // frame gives 696,542.
    m_btnClose.setBounds (frame.getRight() - 74, frame.getBottom() - 28, 52, 16);
    changeOglTree (getSurface(), [&] {
        m_btnPopUpBackground.setBounds (surface->getLocalBounds());
        popUp->setBounds (frame);
        // Each toFront in turn stacks background, frame, close button, then pop-up, so the pop-up
        // ends on top; the close button shows only when enabled.
        for (auto* shown : std::initializer_list<juce::Component*> { &m_btnPopUpBackground, &m_btnPopUp, &m_btnClose, popUp })
        {
            if (shown->getParentComponent() != surface)
                surface->addChildComponent (*shown);
            shown->toFront (false);
            shown->setVisible (shown != &m_btnClose || m_bShowCloseButton);
        }
    });
    // Owners are set after the components join the surface.
    for (auto* user : std::initializer_list<TsOglComponentUser*> { &m_btnPopUpBackground, &m_btnPopUp, &m_btnClose, popUp })
        user->setOwner (getOwner());
    // Removing before adding keeps repeated opens from registering the trigger twice.
    popUp->removeListener (*this);
    popUp->addListener (*this);
    framedPopUpOpened (*popUp);
}

void TsJucePopUpTriggerButton::closePopUp()
{
    // Nothing to do when no framed pop-up is open.
    if (m_pFramedPopUp == nullptr || ! m_btnPopUp.isVisible())
        return;
    changeOglTree (getSurface(), [this] {
        for (auto* button : { &m_btnPopUpBackground, &m_btnPopUp, &m_btnClose })
            button->setVisible (false);
    });
    // The helpers are already hidden but the pop-up is still visible when the subclass hook runs.
    framedPopUpClosing (*m_pFramedPopUp);
    changeOglTree (getSurface(), [this] { m_pFramedPopUp->setVisible (false); });
    // The button goes off without the notification flag that controlGestureEnded passes.
    setValue (0.0f, false);
}

void TsJucePopUpTriggerButton::controlGestureStarted (TsJuceControl& control)
{
    // A background click closes only when one of the two flags is set; background-click closing is
    // on by default.
    const bool outside = &control == &m_btnPopUpBackground && (m_bCloseOnBackgroundClick || m_bCloseOnClickOutside);
    if (outside || &control == &m_btnClose)
        closePopUp();
}

void TsJucePopUpTriggerButton::controlGestureEnded (TsJuceControl& control)
{
    // Only the plain pop-up switches the button off here; the framed one closes through the
    // background or close button.
    if (&control == m_pPopUp)
        setValue (0.0f, true);
}
