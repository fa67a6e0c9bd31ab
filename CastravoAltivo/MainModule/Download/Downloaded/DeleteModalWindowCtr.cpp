/*
 * Asks the user to confirm a delete in a fixed-size modal dialog and hands back a numeric answer.
 * The static show calls differ only in the wording and in whether the file check box appears; they
 * meet in showWith, which fetches the shared instance, prepares it and blocks until the run ends.
 * The two button actions turn the state of the check box into the answer. Because the dialog
 * outlives each run, its state must be reset before the next one, yet can still be read after the
 * last.
 */
#include "MainModule/Download/Downloaded/DeleteModalWindowCtr.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaAdditions/MenuLocalized.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMutex>
#include <QPainter>
#include <QWindow>

namespace {

// The window's own layout, in points, top-left origin.
constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 200;
// The frames share edges. The text column starts at 88 and is 292 wide, so it ends at 380, as does
// the Delete button (284 + 96). Cancel ends at 272, 12 short of Delete. Moving one frame means
// moving its partners.
const QRect kIconFrame(24, 24, 48, 48);
const QRect kTipFrame(88, 24, 292, 48);
const QRect kCheckFrame(88, 82, 292, 22);
const QRect kDoNotRemindFrame(24, 153, 150, 22);
const QRect kCancelFrame(176, 148, 96, 32);
const QRect kDeleteFrame(284, 148, 96, 32);

const QString kQuestionImage = QStringLiteral("MessageBox_Qustion");

// The English text is the lookup key, and translate() returns it unchanged when there is no
// translation.
QString localized(const char* text)
{
    return QCoreApplication::translate(MenuLocalized::kDefaultStringsTable, text);
}

void setTextColour(QLabel* label, const ThemeColor& color)
{
    // A copy of the label's palette is changed and set back, so the other colour roles keep their
    // values.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.color());
    label->setPalette(palette);
}

MGCheckButton* makeCheckBox(QWidget* parent, const QRect& frame, const QString& title)
{
    auto* box = new MGCheckButton(parent);
    box->setGeometry(frame);
    box->setFont(FontExtension::systemFontOfSize(12));
    box->setTitle(title);
    box->setTextColor(ThemeColor::commonTextColor());
    return box;
}

MGHoverButton* makeButton(QWidget* parent, const QRect& frame, int preset, const QString& title)
{
    auto* button = new MGHoverButton(parent);
    button->setGeometry(frame);
    button->setButtonDisplayType(preset);
    button->setFont(FontExtension::systemFontOfSize(13));
    button->setText(title);
    return button;
}

DeleteModalWindowCtr* sharedInstance = nullptr;

// The window is a widget: it must go before the application does.
void deleteSharedInstance()
{
    delete sharedInstance;
    sharedInstance = nullptr;
}

} // namespace

DeleteModalWindowCtr& DeleteModalWindowCtr::shareDeleteModalWindowCtr()
{
    // The mutex covers the test and the creation, not what callers do with the returned reference.
    static QMutex lock;
    const QMutexLocker locker(&lock);
    if (!sharedInstance) {
        sharedInstance = new DeleteModalWindowCtr;
        // Registered in the branch that creates the window, so each window built gets its cleanup,
        // run by the destructor of the application object.
        qAddPostRoutine(deleteSharedInstance);
    }
    return *sharedInstance;
}

DeleteModalWindowCtr::DeleteModalWindowCtr()
{
    // Only the close button in the title bar: no minimise, no zoom.
    m_window =
        new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_window->setFixedSize(kWindowWidth, kWindowHeight);
    m_window->setWindowTitle(CommonFunUI::bundleDisplayName());
    // The filter lets this object paint and drag the dialog without a QDialog subclass.
    m_window->installEventFilter(this);

    m_iconView = new QLabel(m_window);
    m_iconView->setGeometry(kIconFrame);
    m_iconView->setAlignment(Qt::AlignCenter);
    m_iconView->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(kQuestionImage)));

    m_lblTip = new QLabel(m_window);
    m_lblTip->setGeometry(kTipFrame);
    m_lblTip->setWordWrap(true);
    m_lblTip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = FontExtension::systemFontOfSize(13);
    bold.setBold(true);
    m_lblTip->setFont(bold);

    m_checkButton = makeCheckBox(m_window, kCheckFrame, localized("Delete original file(s) as well."));
    m_doNotRemindButton = makeCheckBox(m_window, kDoNotRemindFrame, localized("Don't show again"));
    m_cancelButton = makeButton(m_window, kCancelFrame, MGHoverButtonDisplayTypeFill, localized("Cancel"));
    m_deleteButton = makeButton(m_window, kDeleteFrame, MGHoverButtonDisplayTypeDialog, localized("Delete"));
    // cancelButton names both a getter and an action; passing the argument picks the action.
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { cancelButton(m_cancelButton); });
    connect(m_deleteButton, &QAbstractButton::clicked, this, [this] { deleteButtion(m_deleteButton); });
}

DeleteModalWindowCtr::~DeleteModalWindowCtr()
{
    // The labels, check boxes and buttons are children of the dialog and go with it. If the dialog
    // is already gone, the QPointer is null and the delete does nothing.
    delete m_window.data();
}

int DeleteModalWindowCtr::showDeleteItemsTip(const QRect& parentRect)
{
    return showWith(parentRect, kDisplayTypeSelection, true);
}

int DeleteModalWindowCtr::showDeleteItemsTipHiddenCheck(const QRect& parentRect)
{
    return showWith(parentRect, kDisplayTypeSelection, false);
}

int DeleteModalWindowCtr::showDeleteAllItemsTipHiddenCheck(const QRect& parentRect)
{
    return showWith(parentRect, kDisplayTypeAll, false);
}

bool DeleteModalWindowCtr::doNotRemindNextTime()
{
    // The box keeps its state after the run, so this must be read before another showing switches
    // it off.
    return shareDeleteModalWindowCtr().doNotRemindButton()->state() == MGCheckButtonStateOn;
}

int DeleteModalWindowCtr::showWith(const QRect& parentRect, int displayType, bool fileCheckShown)
{
    DeleteModalWindowCtr& controller = shareDeleteModalWindowCtr();
    controller.prepare(parentRect, displayType, fileCheckShown);
    return controller.runModal();
}

// A 1000 x 700 parent at (100, 100) puts the window at (400, 350): half of 1000 - 400 and half of
// 700 - 200 are added to the corner.
void DeleteModalWindowCtr::setFrameOriginWithParentRect(const QRect& parentRect)
{
    if (parentRect.isNull()) {
        WindowCommon::moveWindowToCenter(m_window, QRect());
        return;
    }
    // The window's own size, not its frame's: the window manager tells the frame only once it has
    // decorated the window, and every showing should land where the first one did.
    m_window->move(MGMessageBox::originOverParent(parentRect, m_window->size()));
}

void DeleteModalWindowCtr::setDisplayType(int type)
{
    m_lblTip->setText(type == kDisplayTypeAll
                          ? localized("Are you sure you want to delete all item(s)?")
                          : localized("Are you sure you want to delete the item(s) from the list?"));
    // The colours of the theme in force at this showing.
    setTextColour(m_lblTip, ThemeColor::commonTextColor());
    m_deleteButton->setText(localized("Delete"));
    m_checkButton->setTextColor(ThemeColor::commonTextColor());
    // A tick left over from the last showing would otherwise make this showing's Delete take the
    // files too.
    m_checkButton->setState(MGCheckButtonStateOff);
    m_doNotRemindButton->setState(MGCheckButtonStateOff);
    m_cancelButton->setFocus();
}

void DeleteModalWindowCtr::prepare(const QRect& parentRect, int displayType, bool fileCheckShown)
{
    setFrameOriginWithParentRect(parentRect);
    setDisplayType(displayType);
    // Visibility is more than looks here: deleteButtion reads it back and ignores the tick of a
    // hidden box.
    m_checkButton->setVisible(fileCheckShown);
    m_doNotRemindButton->setState(MGCheckButtonStateOff);
}

int DeleteModalWindowCtr::runModal()
{
    m_window->raise();
    m_window->activateWindow();
    // exec() answers 0 (rejected) for the close button and Escape.
    return m_window->exec();
}

void DeleteModalWindowCtr::cancelButton(QObject* sender)
{
    (void)sender;
    m_window->hide();
    m_window->done(kAnswerCancel);
}

void DeleteModalWindowCtr::deleteButtion(QObject* sender)
{
    (void)sender;
    // isHidden() tells whether the box itself was hidden, whatever the state of the dialog around
    // it.
    const bool withFiles = !m_checkButton->isHidden() && m_checkButton->state() == MGCheckButtonStateOn;
    // Hiding already asks exec()'s event loop to end, with the result still 0. The loop cannot
    // return before this handler does, so the code set by done() in the same handler is the one
    // exec() gives.
    m_window->hide();
    m_window->done(withFiles ? kAnswerRemoveWithFiles : kAnswerRemove);
}

bool DeleteModalWindowCtr::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Paint) {
            // The painter lives in this block, so it has ended before the dialog's own paint
            // handling runs; the event is passed on, not consumed.
            QPainter painter(m_window);
            painter.fillRect(m_window->rect(), ThemeColor::backgroundColor().color());
        } else if (event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_window->windowHandle()) {
            // The window system takes over the drag from here. The press is consumed so that the
            // dialog does not handle it as well.
            m_window->windowHandle()->startSystemMove();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
