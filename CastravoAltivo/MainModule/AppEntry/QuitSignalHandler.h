#pragma once

#include <QObject>

class QSocketNotifier;

// Makes SIGTERM (the session ending) and SIGINT quit the application the way its own quit does,
// so every quit step runs: the handler only writes a byte to a pipe, and the GUI thread, woken by
// it, calls QCoreApplication::quit. One at a time; made and destroyed on the GUI thread.
class QuitSignalHandler : public QObject {
public:
    explicit QuitSignalHandler(QObject* parent = nullptr);
    ~QuitSignalHandler() override; // the signals' earlier handlers are restored

private:
    static void onSignal(int signal);
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};
