#include "tools/zephra-gallery/GalleryEditor.h"

#include "dsp/downmix/DownmixParameterIndex.h"

namespace
{
namespace P = DownmixParameterIndex;

constexpr juce::uint32 panelColour = 0xff26292d, captionColour = 0xff9aa4ad, textColour = 0xffe8ecef;
constexpr juce::uint32 accentColour = 0xff2f8fc9, offColour = 0xff3a3f45;
// Channel colour parameters of the C and Ls/Rs elements.
constexpr int colourC = 79, colourLRs = 81;
constexpr int captionSize = 11, panelGap = 10, panelMargin = 12, rowHeight = 28, circleSize = 30;
constexpr int knobFrames = 64, knobSize = 40;

// A knob's positions, top to bottom: a dark cap, the travelled arc in the accent colour and a pointer.
juce::Image makeKnobStrip (int frames, int size)
{
    juce::Image strip (juce::Image::ARGB, size, size * frames, true);
    juce::Graphics g (strip);
    constexpr float start = -2.35f, end = 2.35f;
    for (int frame = 0; frame < frames; ++frame)
    {
        const auto area = juce::Rectangle<float> (0.0f, static_cast<float> (frame * size), static_cast<float> (size),
                                                  static_cast<float> (size)).reduced (3.0f);
        const float angle = start + (end - start) * static_cast<float> (frame) / static_cast<float> (frames - 1);
        const auto centre = area.getCentre();
        const float radius = area.getWidth() / 2.0f;
        juce::Path track, travelled;
        track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, end, true);
        travelled.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, angle, true);
        g.setColour (juce::Colour (offColour));
        g.strokePath (track, juce::PathStrokeType (2.5f));
        g.setColour (juce::Colour (accentColour));
        g.strokePath (travelled, juce::PathStrokeType (2.5f));
        g.setColour (juce::Colour (0xff3a3f45));
        g.fillEllipse (area.reduced (5.0f));
        g.setColour (juce::Colour (textColour));
        const auto tip = centre.getPointOnCircumference (radius - 7.0f, angle);
        g.drawLine ({ centre.getPointOnCircumference (radius - 14.0f, angle), tip }, 2.0f);
    }
    return strip;
}

juce::Image makeBackground()
{
    juce::Image image (juce::Image::RGB, GalleryEditor::width, GalleryEditor::height, false);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1c1f22), 0.0f, 0.0f, juce::Colour (0xff141618), 0.0f,
                                             static_cast<float> (GalleryEditor::height), false));
    g.fillAll();
    return image;
}

// Fills its cell with the panel colour inside a one-pixel lighter rim.
class PanelBackground : public TsOglChildComponent
{
public:
    void render (double) override
    {
        auto* surface = getSurface();
        surface->setColour (panelColour);
        surface->fillRect (getLocalBounds().toFloat());
        surface->setColour (0xff33373c);
        surface->drawRectOutline (getLocalBounds());
    }
};
} // namespace

GalleryEditor::GalleryEditor (TsJuceProcessorBase& processor) : TsJuceEditorBase (processor)
{
    getOglSurface()->getBackground().setImage (makeBackground());
    addControl (m_gridMain);
    m_gridMain.setTrackCounts (3, 1);
    m_gridMain.setColumnSize (1, 125, false);
    m_gridMain.setGaps (panelGap, 0);

    {
        const TsSharedLock::ExclusiveGuard building (getGuiLock(), TsSharedLock::Wait::untilGranted);
        updateEditorSize();
        buildButtonsPanel();
        buildValuesPanel();
        buildChoicesPanel();
        m_gridMain.setAutoLayout (true);
    }
    processor.setGuiStale (true);
}

GalleryEditor::~GalleryEditor()
{
    stopRendering();
}

void GalleryEditor::resized()
{
    TsJuceEditorBase::resized();
    m_gridMain.setBounds (getLocalBounds().reduced (panelGap));
}

// Panel tracks: a margin, the caption, then `rows` rows of rowHeight pixels, the rest, a margin;
// columns share the width between two margins. place() counts cells inside the margins.
TsJuceOglGridComponent& GalleryEditor::addPanel (int column, const juce::String& caption, int columns, int rows)
{
    auto& panel = *m_panels.add (new TsJuceOglGridComponent());
    panel.setName ("m_gridPanel" + caption);
    panel.setTrackCounts (columns + 2, rows + 4);
    panel.setGaps (8, 8);
    for (int outer : { 0, columns + 1 })
        panel.setColumnSize (outer, panelMargin - 8, true);
    panel.setRowSize (0, 2, true);
    panel.setRowSize (1, 20, true);
    for (int row = 2; row < rows + 2; ++row)
        panel.setRowSize (row, rowHeight, true);
    panel.setRowSize (rows + 3, 2, true);
    panel.setBackground (new PanelBackground(), true, true);
    m_gridMain.setComponent (column, 0, &panel);

    auto& label = *m_captions.add (new TsJuceButton ("m_lbl" + caption));
    label.setText (caption.toUpperCase(), TsJuceButton::allStates);
    label.setTextColour (captionColour, TsJuceButton::allStates);
    label.setBackgroundColour (0, TsJuceButton::allStates);
    label.setFontSize (captionSize);
    label.setAlignment (TsJuceButton::left);
    label.setHoverHighlight (false);
    label.setInterceptsMouseClicks (false, false);
    panel.setComponent (1, 1, &label);
    panel.setSpan (1, 1, columns, 1);
    panel.setAutoLayout (true);
    return panel;
}

void GalleryEditor::styleText (TsJuceButton& button, const juce::String& text)
{
    button.setText (text, TsJuceButton::allStates);
    button.setBackgroundColour (offColour, 0);
    button.setBackgroundColour (accentColour, 1);
    button.setTextColour (textColour, TsJuceButton::allStates);
}

void GalleryEditor::place (TsJuceOglGridComponent& panel, int column, int row, TsJuceControl& control, int parameterIndex,
                           int columnSpan)
{
    panel.setComponent (column + 1, row + 2, &control);
    panel.setSpan (column + 1, row + 2, columnSpan, 1);
    control.bind (parameterIndex, *this);
}

void GalleryEditor::buildButtonsPanel()
{
    auto& panel = addPanel (0, "Buttons", 3, 5);
    styleText (m_btnBypass, "Bypass");
    place (panel, 0, 0, m_btnBypass, P::bypass, 3);

    styleText (m_btnMonitorIn, "In");
    m_btnMonitorIn.setSelectionValue (0);
    place (panel, 0, 1, m_btnMonitorIn, P::monitorInOut);
    styleText (m_btnMonitorOut, "Out");
    m_btnMonitorOut.setSelectionValue (1);
    place (panel, 1, 1, m_btnMonitorOut, P::monitorInOut);
    styleText (m_btnSeek, "Seek");
    m_btnSeek.setMomentary (true);
    place (panel, 2, 1, m_btnSeek, TsJuceControl::noParameter);

    styleText (m_btnAB, "A #| #B");
    m_btnAB.setMarkup (true);
    m_btnAB.setAlternateTextColour (accentColour);
    place (panel, 0, 2, m_btnAB, TsJuceControl::noParameter, 2);
    m_btnShelf.setText ("Shelf", TsJuceButton::allStates);
    m_btnShelf.setTextColour (textColour, TsJuceButton::allStates);
    place (panel, 2, 2, m_btnShelf, P::shelfLRsOn);

    const std::array<std::pair<TsJuceCircleButton*, std::pair<const char*, int>>, 3> circles {
        { { &m_btnSoloL, { "L", P::soloMuteL } }, { &m_btnSoloC, { "C", P::soloMuteC } }, { &m_btnSoloR, { "R", P::soloMuteR } } }
    };
    for (size_t i = 0; i < circles.size(); ++i)
    {
        auto& [button, textAndIndex] = circles[i];
        styleText (*button, textAndIndex.first);
        // A centred cell keeps the size its component has when it arrives.
        button->setSize (circleSize, circleSize);
        panel.setCellAlignment (static_cast<int> (i) + 1, 5, TsJuceGridAlignment::centre);
        place (panel, static_cast<int> (i), 3, *button, textAndIndex.second);
    }
    panel.setRowSize (5, circleSize, true);
}

void GalleryEditor::buildValuesPanel()
{
    auto& panel = addPanel (1, "Values", 3, 5);
    for (auto* drag : std::initializer_list<TsJuceDragControl*> { &m_dragTrim, &m_dragCutoff, &m_dragDelayL, &m_dragDelayR })
    {
        drag->setTextBoxMode (true);
        drag->setColours (offColour, textColour);
        drag->setTextEntryAllowed (true);
    }
    place (panel, 0, 0, m_dragTrim, P::trimC, 2);
    place (panel, 0, 1, m_dragCutoff, P::shelfLRsCutoff, 2);
    m_dragDelayL.setKeyText ("L");
    m_dragDelayR.setKeyText ("R");
    place (panel, 0, 2, m_dragDelayL, P::delayLs);
    place (panel, 1, 2, m_dragDelayR, P::delayRs);

    // The line joins the two delays from below, as the product joins a linked pair.
    for (auto point : { juce::Point<float> (0.25f, 0.0f), { 0.25f, 0.5f }, { 0.75f, 0.5f }, { 0.75f, 0.0f } })
        m_delayLine.addPoint ({ point.x, point.y, captionColour });
    m_delayLine.setInterceptsMouseClicks (false, false);
    panel.setDrawable (1, 5, &m_delayLine, false, true);
    panel.setSpan (1, 5, 2, 1);

    m_sliderMid.setThumbSize (16, 8);
    place (panel, 2, 0, m_sliderMid, P::trimLRMid);
    panel.setSpan (3, 2, 1, 4);
    m_sliderOutput.setThumbSize (8, 16);
    place (panel, 0, 4, m_sliderOutput, P::trimOutputL, 3);
}

void GalleryEditor::buildChoicesPanel()
{
    auto& panel = addPanel (2, "Choices", 2, 5);
    m_selFunction.setItems ({ "Mute", "Solo" });
    place (panel, 0, 0, m_selFunction, P::nodeFunction);
    m_selCoefficient.setItems ({ "0dB", "-3dB", "-6dB" });
    place (panel, 1, 0, m_selCoefficient, P::coefficientC);

    m_pickerColour.bindColour (colourC, TsJuceControl::noParameter, *this);
    place (panel, 0, 1, m_pickerColour, TsJuceControl::noParameter);
    m_pickerColourLRs.bindColour (colourLRs, TsJuceControl::noParameter, *this);
    place (panel, 1, 1, m_pickerColourLRs, TsJuceControl::noParameter);

    m_textEditName.setText ("Dialogue wide");
    place (panel, 0, 2, m_textEditName, TsJuceControl::noParameter, 2);

    m_dragKnob.setImageFrames (makeKnobStrip (knobFrames, knobSize), knobFrames);
    m_dragKnob.setSize (knobSize, knobSize);
    m_dragKnob.setColours (0, textColour);
    panel.setCellAlignment (1, 6, TsJuceGridAlignment::centre);
    place (panel, 0, 4, m_dragKnob, P::shelfLRsGain, 2);
    panel.setRowSize (6, knobSize, true);

    m_pan.getLeftPoint().bind (P::panLeft, *this);
    m_pan.getRightPoint().bind (P::panRight, *this);
    place (panel, 0, 3, m_pan, TsJuceControl::noParameter, 2);
}

void GalleryEditor::updateProductGui()
{
    auto& processor = getProcessorBase();
    for (auto* drag : std::initializer_list<TsJuceDragControl*> { &m_dragTrim, &m_dragCutoff, &m_dragDelayL, &m_dragDelayR })
        drag->setText (processor.getParameterText (drag->getParameterIndex()));
}

bool GalleryEditor::waitUntilSettled() const
{
    constexpr int settledFrames = 10;
    for (int waited = 0; waited < 10000; waited += 5)
    {
        if (getFrameCount() >= settledFrames && isGuiTimerRunning() && ! getProcessorBase().isGuiStale())
            return true;
        juce::Thread::sleep (5);
    }
    return false;
}

void GalleryEditor::renderProductOverlay()
{
    m_frames.fetch_add (1, std::memory_order_relaxed);
    m_capture.frameDrawn();
}
