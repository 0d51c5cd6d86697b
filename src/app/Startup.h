#pragma once

#include "annotations/AnnotationDocument.h"

#include <QObject>

#include <functional>
#include <memory>

namespace enarvi {

class AnnotationTools;
class TFormAbout;
class TFormAnnotSettings;
class TFormForgotPass;
class TFormInfoBuku;
class TFormMain;
class TFormNotes;
class TFormRegistrasi;
class TFormSplash;
class TFormSticky;

// The program's start: splash and version check, every window, then the main window.
class Startup final
{
public:
    enum class Outcome { Running, Ended };

    Startup();
    ~Startup();
    Startup(const Startup &) = delete;
    Startup &operator=(const Startup &) = delete;

    // Shows the splash, runs the version check while the windows are created, waits for both without
    // blocking the GUI, and shows the main window. Ended: the service refused this version, or the main
    // window could not be made (its box told why).
    Outcome prepare();
    // prepare(), then the application's event loop; returns the exit code.
    int run();
    // Once the main window's closing is accepted: every other window goes with it, then the program ends
    // (`quit`, the application's event loop unless a test puts its own here).
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }

    // A later start asked for the program: the window the member has is shown, raised and given the focus.
    // False while the program is ending (its window closed, its last sends still out).
    bool activate();

    [[nodiscard]] TFormSplash *splash() const { return m_splash.get(); }
    [[nodiscard]] TFormMain *mainWindow() const { return m_main.get(); }
    [[nodiscard]] TFormSticky *noteEditor() const { return m_sticky.get(); }
    [[nodiscard]] TFormNotes *noteViewer() const { return m_notes.get(); }
    [[nodiscard]] TFormAnnotSettings *colourWindow() const { return m_annotSettings.get(); }
    [[nodiscard]] AnnotationColours &annotationColours() { return m_colours; }

private:
    void createSecondaryWindows();
    void endProgram();

    std::function<void()> m_quit;
    std::unique_ptr<TFormSplash> m_splash;
    std::unique_ptr<TFormMain> m_main;
    std::unique_ptr<TFormRegistrasi> m_registrasi;
    std::unique_ptr<TFormSticky> m_sticky;
    std::unique_ptr<TFormNotes> m_notes;
    std::unique_ptr<TFormInfoBuku> m_infoBuku;
    std::unique_ptr<TFormAnnotSettings> m_annotSettings;
    std::unique_ptr<TFormForgotPass> m_forgotPass;
    std::unique_ptr<TFormAbout> m_about;
    // The colours of new marks, for the whole run.
    AnnotationColours m_colours;
    std::unique_ptr<AnnotationTools> m_annotationTools;
};

} // namespace enarvi
