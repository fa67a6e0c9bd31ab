#pragma once

#include <QKeySequence>
#include <QObject>

// The application's one way out. Qt's own quit asks every window to close and gives up when one
// refuses: a window that only hides on its close button, or a sheet that ends only by its
// buttons. While one of these exists, every QCoreApplication::quit (the Quit item and Ctrl+Q,
// SIGTERM, the after-tasks Quit, the last window closing) reaches here instead: modal runs and
// sheets are ended with code 0, every window is closed with isTerminating() set (so those windows
// let go), and the event loop is left, which emits aboutToQuit (the quit steps) once. The Quit
// key (Ctrl+Q) quits from every window, sheets included. GUI thread; one at a time.
class ApplicationTerminate : public QObject {
public:
    explicit ApplicationTerminate(QObject* parent = nullptr);
    ~ApplicationTerminate() override;

    // True from the start of the quit until this object goes: windows that refuse to close stop
    // refusing, and a window's close starts no second quit.
    static bool isTerminating();

    // The Quit item's key, Ctrl+Q, on every platform theme.
    static QKeySequence quitKey() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }

    // Ends running modal windows and sheets, the innermost first; a QDialog's exec() returns 0.
    static void stopModalWindows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void terminate();
};
