#pragma once

#include "MainModule/LoadMedia/UIDVDRomDetect.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

// The main window's side of the DVD offer; all calls on the GUI thread. The module is 2, the
// convert list.
class AutoLoadDVDCtrDelegate {
public:
    virtual ~AutoLoadDVDCtrDelegate() = default;
    // False stops an offer before it is shown.
    virtual bool shouldLoadDvd(int /*module*/) { return true; }
    virtual void dvdAutoLoadDVDCtrAutoLoadDVDpath(const QString& /*path*/, int /*module*/) {}
    virtual void dvdAutoLoadDVDCtrDidDetectDVDQuit(const QString& /*path*/) {}
};

// Offers to load a DVD into the Convert page: when exactly one disc is in, or when a new disc
// arrives while nothing modal is up. Becomes the watcher's delegate on first use and withdraws
// itself when destroyed. GUI thread.
class AutoLoadDVDCtr : public QObject, public UIDVDRomDetectDelegate {
    Q_OBJECT
public:
    static constexpr int kConvertModule = 2;
    // Asks the question; answers 1 for "OK". Replaceable for tests.
    using Asker = std::function<int(const QString& message)>;

    // `watcher` null: the shared watcher.
    explicit AutoLoadDVDCtr(UIDVDRomDetect* watcher = nullptr, QObject* parent = nullptr);
    ~AutoLoadDVDCtr() override;

    AutoLoadDVDCtrDelegate* delegate() const { return m_delegate; }
    // Not owned; must outlive this object or be cleared first.
    void setDelegate(AutoLoadDVDCtrDelegate* delegate) { m_delegate = delegate; }
    void setAsker(Asker asker) { m_asker = std::move(asker); }

    void autoLoadDVD();
    void autoLoadTheDVD(const QStringList& paths);
    void dvdRomDetectorDidDetectNewDVD(const QString& path) override;
    void dvdRomDetectorDidDetectDVDQuit(const QString& path) override;

    // The question's text for a volume path.
    static QString offerMessage(const QString& volumePath);

private:
    UIDVDRomDetect* watcher();

    UIDVDRomDetect* m_watcherGiven = nullptr;
    QPointer<UIDVDRomDetect> m_dvdRomDetector;
    AutoLoadDVDCtrDelegate* m_delegate = nullptr;
    Asker m_asker;
};
