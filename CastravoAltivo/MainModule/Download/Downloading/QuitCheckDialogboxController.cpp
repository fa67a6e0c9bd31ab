/*
 * Asks for confirmation before downloads are deleted or the application quits with tasks running.
 * One window is reused: prepareForType sets its text, size, button positions and focus for a type
 * number, then runModalForType runs it and returns the answer. The buttons record that answer, and
 * confirming with the box ticked also switches off the setting that belongs to the type.
 */
#include "MainModule/Download/Downloading/QuitCheckDialogboxController.h"

#include "BasicModule/DockProcessSetter/DockProcessSetter.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

constexpr int kWidth = 440;
constexpr int kHeight = 150;

} // namespace

// Creates only what all types share. The message, the confirm button's caption and the positions
// in the bottom row depend on the type and are set in prepareForType.
QuitCheckDialogboxController::QuitCheckDialogboxController(QObject* parent) : QObject(parent)
{
    m_window = new ModalRunDialog(kAnswerCancel);
    ModalRunDialog* window = m_window.data();
    window->setUpSmallWindow(QStringLiteral("QuitCheckDialogbox"), QStringLiteral("Castravo Altivo"),
                             QSize(kWidth, kHeight));

    m_icon = new QLabel(window);
    m_icon->setGeometry(20, 20, 48, 48);
    m_icon->setPixmap(QPixmap::fromImage(
        DockProcessSetter::applicationIcon().scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_text = new QLabel(window);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setGeometry(80, 18, kWidth - 100, 52);
    m_checkbox = new MGCheckButton(window);
    m_checkbox->setGeometry(80, 76, 145, 20);
    m_checkbox->setTitle(localized("Don't ask me again"));
    m_checkbox->setTextColor(ThemeColor::commonTextColor());
    QPalette textColours = m_text->palette();
    textColours.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    m_text->setPalette(textColours);

    m_cancelButton = new MGHoverButton(window);
    m_okButton = new MGHoverButton(window);
    for (MGHoverButton* button : {m_cancelButton, m_okButton}) {
        button->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
        button->resize(90, 26);
    }
    m_cancelButton->setText(localized("Cancel"));
    connect(m_okButton, &QAbstractButton::clicked, this, &QuitCheckDialogboxController::clickQuit);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &QuitCheckDialogboxController::clickCancel);
}

QuitCheckDialogboxController::~QuitCheckDialogboxController()
{
    delete m_window.data();
}

// Types 5 and 2 have settings of their own; every other number shares the one for deleting
// selected tasks.
QString QuitCheckDialogboxController::settingForType(int32_t type)
{
    if (type == 5) {
        return kUDKeyIsShowQuitWhenTaskRunning;
    }
    if (type == 2) {
        return kUDKeyAlertWhenDeleteAllDownloading;
    }
    return kUDKeyAlertWhenDeleteDownloading;
}

// Gives an empty text for a type without a question; prepareForType does not use it in that case.
QString QuitCheckDialogboxController::messageForType(int32_t type)
{
    switch (type) {
    case 0:
    case 1:
        return localized("Are you sure you want to delete these task(s) from the downloading queue?");
    case 2:
        return localized("Are you sure you want to delete all of the tasks from the downloading queue?");
    case 5:
        return localized("Some tasks are in progress, are you sure you want to quit?");
    default:
        return {};
    }
}

void QuitCheckDialogboxController::prepareForType(int32_t type)
{
    m_windowType = type;
    // Reset before each run, so a dialog closed without either button answers Cancel and not the
    // previous run's answer.
    m_returncode = kAnswerCancel;
    const bool deleting = type == 0 || type == 1 || type == 2;
    if (deleting || type == 5) {
        m_text->setText(messageForType(type));
        m_okButton->setText(deleting ? localized("Delete") : localized("Quit"));
        m_checkbox->show();
    }
    // The bottom row is placed from the height. Deleting gives 150 - 15 = 135, so the buttons sit
    // at y = 135 - 20 - 26 = 89 and the box at 92; for quitting they are at 104 and 107. The
    // confirm button starts at x = 330 and Cancel at 230, ten pixels apart.
    const int height = deleting ? kHeight - 15 : kHeight;
    m_window->setFixedSize(kWidth, height);
    m_okButton->move(kWidth - 20 - 90, height - 20 - 26);
    m_cancelButton->move(kWidth - 20 - 90 - 10 - 90, height - 20 - 26);
    m_checkbox->move(80, height - 20 - 23);
    // Deleting defaults to Cancel; quitting to the confirm button.
    (deleting ? m_cancelButton : m_okButton)->setFocus();
    CommonFunUI::centerWindow(m_window, QApplication::activeWindow());
}

// Does not look at the stored setting, so a caller that respects "Don't ask me again" checks it
// first.
int32_t QuitCheckDialogboxController::runModalForType(int32_t type)
{
    prepareForType(type);
    m_window->exec();
    return m_returncode;
}

void QuitCheckDialogboxController::clickQuit()
{
    // The box counts only on confirming; clickCancel ignores it. False means that the question is
    // no longer wanted.
    if (m_checkbox->state() != 0) {
        UserDefaults& settings = UserDefaults::standard();
        settings.setBool(false, settingForType(m_windowType));
        settings.synchronize();
    }
    // Stored before done(), since runModalForType returns this member and not the result of exec.
    m_returncode = kAnswerConfirm;
    m_window->done(kAnswerConfirm);
    m_window->hide();
}

void QuitCheckDialogboxController::clickCancel()
{
    m_returncode = kAnswerCancel;
    m_window->done(kAnswerCancel);
    m_window->hide();
}
