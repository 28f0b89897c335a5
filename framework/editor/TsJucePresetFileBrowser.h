#pragma once

#include "framework/editor/TsJucePresetBrowser.h"
#include "framework/editor/TsJuceScalableButton.h"
#include "framework/editor/TsJuceTextEdit.h"
#include "framework/processor/TsPresetLibrary.h"

#include <array>
#include <memory>

// The folder-and-file preset panel: a folder column, the presets of the selected folder, a name
// field, small in-panel dialogs and a feedback line. Every file operation is the processor's
// preset library's; the panel re-reads the lists after each.
class TsJucePresetFileBrowser : public TsJucePresetBrowser, private TsJuceControl::Listener, private juce::Timer
{
public:
    enum class ImageButton
    {
        close = 0,
        save = 1,
        cancel = 2
    };
    enum Feedback
    {
        noFeedback = 0,
        defaultChanged = 1,
        emptyName = 2
    };
    static constexpr int defaultFolderColumnWidth = 120;
    static constexpr int dialogButtonWidth = 80, dialogFieldWidth = 150, nameFieldWidth = 200, imageButtonsTop = 70;
    static constexpr juce::uint32 errorColour = 0xffff0000, noticeColour = 0xffffa500;

    using FolderOpener = std::function<bool (const TsPresetLibrary&, const juce::String& folder)>;

    explicit TsJucePresetFileBrowser (const juce::String& componentName);
    ~TsJucePresetFileBrowser() override;

    const char* getTypeName() const override { return "TsJucePresetFileBrowser"; }

    // [message thread] The product's set-up. A button given an image replaces the drawn text item;
    // only buttons also placed (top-left corner, panel pixels) are shown.
    void setImageButton (ImageButton which, const juce::Image& image);
    void placeImageButton (ImageButton which, juce::Point<int> topLeft);
    TsJuceScalableButton* getImageButton (ImageButton which) const noexcept;
    void setFolderColumnMinimumWidth (int width);
    void setArrangement (int arrangement);
    void setFolderColumnShown (bool shown);
    // Opens a folder in the system's file browser without waiting for it; tests replace it.
    void setFolderOpener (FolderOpener opener) { m_openFolder = std::move (opener); }

    void open() override;
    void close() override;
    void setOwner (TsOglEditor* editor) override;

    juce::String getSelectedFolderName() const { return m_scene.folders[m_scene.selectedFolder]; }
    int getDialogMode() const noexcept { return m_scene.dialogMode; }
    int getFeedback() const noexcept { return m_nFeedback; }
    TsJuceTextEdit& getNameField() noexcept { return m_textEditPresetName; }
    TsJuceTextEdit& getDialogField() noexcept { return m_textEditDialog; }
    TsJuceButton& getFeedbackLine() noexcept { return m_btnFeedback; }

    // [message thread]
    virtual bool isFolderWritable() const;
    virtual void refreshLists();
    virtual void saveCurrentPreset();
    virtual bool loadPreset (int index);
    virtual void setDialogMode (int mode, bool showTextField);

protected:
    Hit findTarget (juce::Point<int> point) const override;
    bool click() override;
    void computeGeometry() override;
    void drawScene (const TsPresetBrowserScene& scene) override;

private:
    void controlValueChanged (TsJuceControl& control) override;
    void controlGestureStarted (TsJuceControl& control) override;
    void controlGestureEnded (TsJuceControl&) override {}
    void timerCallback() override;

    TsPresetLibrary getLibrary() const;
    juce::String getFolderReference() const;
    void saveFlow();
    void selectFolder (int folder);
    void dialogButtonClicked (int button);
    void runDialogAction (int mode, const juce::String& button);
    void closeDialog();
    void setFeedback (int kind);
    void followProgramName();
    void updateCurrentItem();
    void placeChildren();
    void placeDialog();
    void showListControls (bool shown);
    int targetFolder() const noexcept { return m_nDialogTarget - firstFolderRow; }
    bool isTargetFolder() const noexcept { return m_nDialogTarget >= firstFolderRow && m_nDialogTarget < closeText; }
    juce::String getTargetName() const;
    bool hasImageButton (ImageButton which) const noexcept;
    void drawFolderColumn (const TsPresetBrowserScene& scene);
    void drawDialog (const TsPresetBrowserScene& scene);

    TsJuceTextEdit m_textEditPresetName { "m_textEditPresetName" }, m_textEditDialog { "m_textEditDialog" };
    TsJuceButton m_btnFeedback { "m_btnFeedback" };
    std::array<std::unique_ptr<TsJuceScalableButton>, 3> m_imageButtons;
    std::array<juce::Point<int>, 3> m_imagePositions;
    std::array<bool, 3> m_imagePlaced {};
    int m_nFeedback = noFeedback;
    int m_nDialogTarget = nothing;
    int m_nDialogFieldWidth = dialogFieldWidth;
    int m_nFolderMinimumWidth = defaultFolderColumnWidth;
    int m_nArrangement = 1;
    bool m_bShowFolders = true;
    FolderOpener m_openFolder;
};
