// Opens the gallery of editor controls in a window and writes what OpenGL drew to a PNG file; with
// --menu, the in-editor menu is open over it.
//   zephra-gallery [--menu] OUT.png
#include "dsp/downmix/ZephraDownmixProcessor.h"
#include "tools/common/XlibThreads.h"
#include "tools/zephra-gallery/GalleryEditor.h"

#include <cstdio>
#include <thread>

int main (int argc, char** argv)
{
    const bool withMenu = argc == 3 && juce::String (argv[1]) == "--menu";
    if (argc != 2 && ! withMenu)
    {
        std::fprintf (stderr, "usage: zephra-gallery [--menu] OUT.png\n");
        return 2;
    }
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]);

    prepareXlibForThreads();
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ZephraDownmixProcessor processor;
    auto editor = std::make_unique<GalleryEditor> (processor);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    if (withMenu)
        processor.setParameterInternal (processor.getShowMenuParameterIndex(), 1.0f, false, false, false, false);

    int result = 1;
    std::thread grabber ([&] {
        const auto frame = editor->waitUntilSettled() ? editor->captureFrame() : juce::Image();
        if (! frame.isValid())
            std::fprintf (stderr, "zephra-gallery: no frame was drawn (is there an X display with OpenGL?)\n");
        else if (TsOglFrameCapture::writePng (frame, output))
            result = 0;
        else
            std::fprintf (stderr, "zephra-gallery: cannot write %s\n", output.getFullPathName().toRawUTF8());
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    grabber.join();
    editor.reset();
    if (result == 0)
        std::printf ("%s\n", output.getFullPathName().toRawUTF8());
    return result;
}
