/*
 * Runs the pop-up format picker as a toggle: popupAtLocation shows the window or, when it is
 * already up, dismisses it. Showing builds the window and its list view when none exists, places
 * it on screen and passes in m_formatID. A pick or an edit comes back from the list view or the
 * parameter manager, is stored in m_formatID, goes to the delegate and ends in dismiss, which
 * fades, closes and drops the window. Adding a custom format suspends dismissal on lost focus
 * through m_canDidmiss. A failed save may lead to a permission repair of the support folder.
 */
#include "BasicModule/FormatSelector/FormatSelector.h"

#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/FormatSelector/EnCodecParamsManager.h"
#include "BasicModule/FormatSelector/FormatSelectorConstants.h"
#include "BasicModule/FormatSelector/FormatSelectorContent.h"
#include "BasicModule/FormatSelector/FormatSelectorDelegate.h"
#include "BasicModule/FormatSelector/FormatSelectorWarning.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "Platform/Geometry.h"
#include "Platform/NotificationCenter.h"

#include "Basterra/IM_Logger.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

FormatSelector& FormatSelector::sharedFormatSelector()
{
    // Lives until the process ends; its window is a top-level widget deleted with the application.
    static FormatSelector* instance = new FormatSelector;
    return *instance;
}

FormatSelector::FormatSelector() : m_enCodecParamsManager(std::make_unique<EnCodecParamsManager>())
{
    m_enCodecParamsManager->setDelegate(this);
}

// The body runs before the members are destroyed, so the manager no longer points at this object
// when it goes itself.
FormatSelector::~FormatSelector()
{
    m_enCodecParamsManager->setDelegate(nullptr);
}

// With no window open the ID is only stored, and show hands it to the list later. An open list
// moves its selection at once. The delegate is not told in either case.
void FormatSelector::setFormatID(int32_t formatID)
{
    m_formatID = formatID;
    if (m_window) {
        if (auto* content = qobject_cast<FormatSelectorContent*>(m_window->viewController())) {
            content->setFormatItemID(formatID);
        }
    }
}

void FormatSelector::popupAtLocation(const QPoint& point, QWidget* window)
{
    if (m_show) {
        dismiss();
    } else {
        show(point, window);
    }
}

// m_show is set last, so a missing list view or an exception leaves it false and the next
// popupAtLocation tries to show again. A window already stored in m_window is then reused.
void FormatSelector::show(const QPoint& point, QWidget* parentWindow)
{
    try {
        if (!m_window) {
            FormatSelectorContent* content = FormatSelectorContent::make();
            if (!content) {
                IM_Logger::share().logInfo("Exception raised when show the format selector:%s", "no list view");
                return;
            }
            // The parent is the caller's top-level window, not the widget passed in.
            auto* window = new NSWindowEx(false, parentWindow ? parentWindow->window() : nullptr);
            window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setWindowTitle(QStringLiteral("Format Selector"));
            window->setAutoFillBackground(true);
            window->setBackgroundRole(QPalette::Window);
            // The list gets its listener before the window can be used, so the first click already
            // reaches this object.
            content->setDelegate(this);
            window->setViewController(content, content->view());
            connect(window, &NSWindowEx::windowDidResignKey, this, &FormatSelector::windowDidResignKey);
            m_window = window;
        }
        // The list's placement, moved only as far as needed to keep the whole selector on screen.
        const QScreen* screen = QGuiApplication::screenAt(point);
        // screenAt gives null for a point on no screen, such as a gap between monitors. The
        // caller's screen, or else the primary one, then sets the limits.
        if (!screen) {
            screen = parentWindow ? parentWindow->screen() : QGuiApplication::primaryScreen();
        }
        // A window not yet shown may not have its final size, so the larger of frame and size hint
        // is taken in each direction. For example, 300x400 with a hint of 500x350 is placed as
        // 500x400.
        const QRect frame(point, m_window->frameGeometry().size().expandedTo(m_window->sizeHint()));
        m_window->move(screen ? Geometry::keptInside(frame, screen->availableGeometry()) : point);
        m_window->setWindowOpacity(1.0);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        if (auto* content = qobject_cast<FormatSelectorContent*>(m_window->viewController())) {
            content->setFormatItemID(m_formatID);
        }
        m_show = true;
    } catch (const std::exception& e) {
        IM_Logger::share().logInfo("Exception raised when show the format selector:%s", e.what());
    }
}

// Blocks for the length of the fade while its own event loop runs. The delegate hears
// formatSelectorWillDismiss before the fade and formatSelectorDidClose after the close; with no
// window it hears neither.
void FormatSelector::dismiss()
{
    if (!m_window) {
        return;
    }
    if (m_delegate) {
        m_delegate->formatSelectorWillDismiss();
    }
    NSWindowEx* window = m_window;
    {
        QPropertyAnimation fade(window, "windowOpacity");
        fade.setDuration(kFadeMs);
        fade.setStartValue(window->windowOpacity());
        fade.setEndValue(0.0);
        fade.setEasingCurve(QEasingCurve::Linear);
        QEventLoop loop;
        // Connected before start, so the end of the animation can't be missed and leave the loop
        // running.
        connect(&fade, &QPropertyAnimation::finished, &loop, &QEventLoop::quit);
        fade.start();
        // Painting and timers go on, but clicks and keys are held back, so a second format can't
        // be picked in the fading list.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // m_window is a QPointer and turns null if the window was destroyed while the loop ran, so it
    // is tested again here.
    if (m_window) {
        // Closing takes the focus away. Without the disconnect, that signal would call dismiss
        // again from inside the close, since m_show is still true.
        m_window->disconnect(this);
        m_window->close();
        m_window = nullptr; // deleted on close; the next show builds a new window and list view
    }
    // Cleared before the delegate is called, so a delegate that pops the selector up again from
    // formatSelectorDidClose gets a new window, not a dismissal.
    m_show = false;
    if (m_delegate) {
        m_delegate->formatSelectorDidClose();
    }
}

// A click elsewhere closes the picker, except between beginAddCustomFormat and endAddCustomFormat,
// when another window is expected to take the focus.
void FormatSelector::windowDidResignKey()
{
    if (m_canDidmiss && m_show) {
        dismiss();
    }
}

// The ID is stored before the delegate is called, so formatID() agrees with the argument. The
// delegate hears the pick first and the dismissal calls after it.
void FormatSelector::selectedSubCategoryID(int32_t formatID)
{
    m_formatID = formatID;
    if (m_delegate) {
        m_delegate->formatSelectorDidSelectItem(formatID);
    }
    dismiss();
}

void FormatSelector::editSubCategoryItemID(int32_t formatID, bool isAudio)
{
    m_enCodecParamsManager->editFormatForID(formatID, isAudio);
}

void FormatSelector::deleteCustomSubItemID(int32_t removed, int32_t defaultID)
{
    m_enCodecParamsManager->deleteCustomFormatForID(removed);
    // If the current format is the one removed, the default takes its place: with 12 current,
    // removing 12 with default 3 makes 3 current. Removing another format leaves 12 alone. A
    // negative ID never matches, so it can't replace a current format of -1.
    if (removed >= 0 && m_formatID == removed) {
        m_formatID = defaultID;
    }
    // Sent after the deletion and the change of m_formatID, so observers that ask the selector see
    // the new state.
    NotificationCenter::defaultCenter().postNotification(
        CustomFormatItemDidRemoveNotification, NotificationCenter::objectRef(this),
        {{KeyRemovedFormatItemID, removed}, {KeyDefaultFormatItemID, defaultID}});
}

void FormatSelector::beginAddCustomFormat()
{
    m_canDidmiss = false;
}

void FormatSelector::endAddCustomFormat()
{
    m_canDidmiss = true;
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
}

// A null format leaves the selector open and the delegate uncalled. The record is read from the
// manager during the delegate call, before dismiss runs its event loop.
void FormatSelector::changedCurrentParam(const std::shared_ptr<FormatItem>& format)
{
    if (!format) {
        return;
    }
    m_formatID = format->iD();
    if (m_delegate) {
        m_delegate->formatSelectorDidSelectItemWithParam(m_formatID, *m_enCodecParamsManager->currntEncodeParam());
    }
    dismiss();
}

// Only moves the selection in an open list to the new format. It is not a pick: m_formatID stays
// as it was and the delegate hears nothing.
void FormatSelector::addCustomFormatSuccessed(int32_t formatID)
{
    if (m_window) {
        if (auto* content = qobject_cast<FormatSelectorContent*>(m_window->viewController())) {
            content->setFormatItemID(formatID);
        }
    }
}

QString FormatSelector::supportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Ostrelle");
}

QStringList FormatSelector::repairSupportFolder(const QString& folder)
{
    QStringList others;
    const uid_t me = geteuid();
    // Answers whether `path` is a folder of the user's own, made searchable and readable here.
    const auto repair = [&](const QString& path) {
        struct stat info {};
        const QByteArray native = QFile::encodeName(path);
        // lstat looks at the link itself, while chmod would follow it. Links are turned away here
        // so that no target outside the tree is changed.
        if (lstat(native.constData(), &info) != 0 || S_ISLNK(info.st_mode)) {
            return false;
        }
        // An entry of another owner is reported and, if a folder, not entered, so what lies below
        // it is not listed.
        if (info.st_uid != me) {
            others.append(path);
            return false;
        }
        // Bits are only added. A file of mode 0444 becomes 0644 and a folder of mode 0500 becomes
        // 0700; group and other bits stay as they are.
        mode_t mode = info.st_mode | S_IRUSR | S_IWUSR;
        if (S_ISDIR(info.st_mode)) {
            mode |= S_IXUSR;
        }
        // Entries that already have the bits are not touched. The mask drops the file type bits,
        // which chmod does not take.
        if (mode != info.st_mode && chmod(native.constData(), mode & 07777) != 0) {
            IM_Logger::share().logError("Cannot repair %s: %s", native.constData(), std::strerror(errno));
            return false;
        }
        // A repaired plain file also gives false, since only folders go on the list to be walked.
        return S_ISDIR(info.st_mode);
    };
    // Each folder is repaired before it is listed, so one pass reaches the whole tree however deep
    // its unreadable folders lie.
    QStringList folders;
    if (repair(folder)) {
        folders << folder;
    }
    while (!folders.isEmpty()) {
        const QDir dir(folders.takeLast());
        // Hidden and system entries are asked for explicitly, as the default listing omits them.
        // Leaving out the two dot entries keeps the walk from going round in circles or climbing
        // out of the folder.
        for (const QString& name :
             dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString path = dir.filePath(name);
            if (repair(path)) {
                folders << path;
            }
        }
    }
    return others;
}

void FormatSelector::addCustomFormatFailed(const EncFormatMgrError& error)
{
    // Copied first, because the calls below may overwrite errno.
    const int savedErrno = errno;
    qInfo("add Custom Format Failed:%s,err code:%d-message:%s", qPrintable(error.message), savedErrno,
          std::strerror(savedErrno));
    if (error.code == kEncFormatMgrErrorNoPermission || error.code == kEncFormatMgrErrorReadOnly) {
        const QString folder = supportFolder();
        const QString message =
            tr("Custom failed.Click 'Fix' to retry.") + QStringLiteral("\n%1\n%2").arg(folder, error.message);
        const QRect parentRect = m_window ? m_window->frameGeometry() : QRect();
        // Only 1, a click on Fix, starts the repair. With no window open the parent rectangle is
        // empty.
        if (FormatSelectorWarning::show(message, tr("Message"), tr("Fix"), parentRect) == 1) {
            const QStringList others = repairSupportFolder(folder);
            if (!others.isEmpty()) {
                FormatSelectorWarning::show(tr("These items belong to another user and were left unchanged:") +
                                                QLatin1Char('\n') + others.join(QLatin1Char('\n')),
                                            tr("Message"), tr("OK"), parentRect);
            }
        }
    }
    // Reported for every failure, whatever its code and whatever the user answered.
    GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(
        QStringLiteral("Convert"), QStringLiteral("CreateCustomFormat"),
        QStringLiteral("D=%1-C=%2").arg(error.domain).arg(error.code), QString());
}
