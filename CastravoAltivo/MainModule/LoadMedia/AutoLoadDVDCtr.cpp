/*
 * Brings a DVD offer from the detector to the user and the answer to the delegate. Discs already
 * in are looked up by autoLoadDVD, and later arrivals come through the detector's callback; both
 * end in autoLoadTheDVD, which asks the delegate first and the user second. The detector is bound
 * by watcher(), which autoLoadDVD calls, so arrivals are heard only after that method has run
 * once.
 */
#include "MainModule/LoadMedia/AutoLoadDVDCtr.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// A sheet is attached when a visible window-modal dialog sits on the window.
bool hasSheet(QWidget* window)
{
    // Only direct children are looked at, and a dialog that is hidden but still a child does not
    // count.
    const auto dialogs = window->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(dialogs.begin(), dialogs.end(),
                       [](QDialog* d) { return d->isVisible() && d->windowModality() != Qt::NonModal; });
}

} // namespace

AutoLoadDVDCtr::AutoLoadDVDCtr(UIDVDRomDetect* watcher, QObject* parent) : QObject(parent), m_watcherGiven(watcher) {}

AutoLoadDVDCtr::~AutoLoadDVDCtr()
{
    // The pointer is null if the detector went first, and the comparison keeps a delegate that
    // someone else has set since.
    if (m_dvdRomDetector && m_dvdRomDetector->delegate() == this) {
        m_dvdRomDetector->setDelegate(nullptr);
    }
}

UIDVDRomDetect* AutoLoadDVDCtr::watcher()
{
    if (!m_dvdRomDetector) {
        IM_Logger::share().logInfo("init dvd rom detector");
        m_dvdRomDetector = m_watcherGiven ? m_watcherGiven : &UIDVDRomDetect::defaultDVDRomDetect();
        m_dvdRomDetector->setDelegate(this);
    }
    return m_dvdRomDetector;
}

QString AutoLoadDVDCtr::offerMessage(const QString& volumePath)
{
    // For "/media/MOVIE" the last line reads "Name: MOVIE", with the label translated.
    return localized("Do you want to load the following DVD?") + QStringLiteral("\r\n\r\n") + localized("Name:") +
           QLatin1Char(' ') + QFileInfo(volumePath).fileName();
}

void AutoLoadDVDCtr::autoLoadDVD()
{
    UIDVDRomDetect* detector = watcher();
    const QStringList discs = detector ? detector->getDVDList() : QStringList();
    if (discs.isEmpty()) {
        IM_Logger::share().logInfo("no existing dvd");
        return;
    }
    IM_Logger::share().logInfo("existing dvd: \n%s", qUtf8Printable(discs.join(QLatin1Char('\n'))));
    if (discs.size() == 1) {
        autoLoadTheDVD(discs);
        return;
    }
    IM_Logger::share().logInfo("more than one disc is in: nothing is offered");
}

void AutoLoadDVDCtr::dvdRomDetectorDidDetectNewDVD(const QString& path)
{
    QWidget* main = ApplicationAppMainWindow::applicationMainWindow();
    // An arrival at a moment like this is dropped, not kept for later, so no question appears over
    // another dialog.
    if (!main || !main->isVisible() || hasSheet(main) || QApplication::activeModalWidget()) {
        return;
    }
    autoLoadTheDVD({path});
}

void AutoLoadDVDCtr::dvdRomDetectorDidDetectDVDQuit(const QString& path)
{
    if (m_delegate) {
        m_delegate->dvdAutoLoadDVDCtrDidDetectDVDQuit(path);
    }
}

void AutoLoadDVDCtr::autoLoadTheDVD(const QStringList& paths)
{
    if (paths.isEmpty()) {
        return;
    }
    // Asked before the message is built, so a refusal shows nothing to the user.
    if (m_delegate && !m_delegate->shouldLoadDvd(kConvertModule)) {
        return;
    }
    const QString message = offerMessage(paths.first());
    int answer = 0;
    if (m_asker) {
        answer = m_asker(message);
    } else {
        QWidget* main = ApplicationAppMainWindow::applicationMainWindow();
        answer = MGMessageBox::questionTitleDefaultButton(message, QString(), localized("OK"), localized("Cancel"),
                                                          QImage(), main ? main->frameGeometry() : QRect());
    }
    // Any answer but 1 ends the offer silently. The path handed over is the one named in the
    // question, the first of the list.
    if (answer == 1 && m_delegate) {
        m_delegate->dvdAutoLoadDVDCtrAutoLoadDVDpath(paths.first(), kConvertModule);
    }
}
