/*
 * Builds the small button bar that moves between media rows and turns its button presses into
 * action codes. The presets pick which of the delete, convert and transfer buttons are visible
 * through show(), while a click travels through its click method and send() to the current
 * delegate. The bar does no work on records itself and drops a press when no delegate is set. Its
 * widget starts without a parent and is taken in by whichever row shows it, so its lifetime is
 * watched through a QPointer.
 */
#include "DataModule/Download/Controller/DownloadedActionViewCtrl.h"

#include "DataModule/Download/Controller/RowWidgets.h"
#include "DataModule/Download/View/PauseConverterButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/UIManager/UIManager.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QWidget>

using namespace RowWidgets;

namespace {

// Looks the text up in the "Localizable" context; Qt returns the source text itself when no
// translation is found.
QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

} // namespace

DownloadedActionViewCtrl::DownloadedActionViewCtrl(QObject* parent) : QObject(parent)
{
    m_view = new QWidget;
    QWidget* bar = m_view.data();
    bar->setObjectName(QStringLiteral("DownloadedActionView"));
    bar->resize(kWidth, kHeight);

    // Right to left: delete at the edge, then transfer and convert.
    m_deleteButton = new MGHoverButton(bar);
    // 270 - 34 = 236, so the 20 pixel button ends at 256, 14 pixels from the bar's right edge; 30
    // from the top centres it in 81.
    m_deleteButton->setGeometry(kWidth - 34, 30, 20, 20);
    m_transferButton = new MGHoverButton(bar);
    m_transferButton->setGeometry(kWidth - 186, 28, 140, 24);
    m_converterButton = new MGHoverButton(bar);
    // The same rectangle as the transfer button, from 84 to 224, so the two must not be visible
    // together; no preset shows both.
    m_converterButton->setGeometry(kWidth - 186, 28, 140, 24);
    m_pauseButton = new PauseConverterButton(bar);
    m_pauseButton->setGeometry(kWidth - 94, 30, 20, 20);
    m_deleteConverterButton = new MGHoverButton(bar);
    m_deleteConverterButton->setGeometry(kWidth - 64, 30, 20, 20);
    // No list of these shows pause or stop; they stay wired for a list that would.
    m_pauseButton->hide();
    m_deleteConverterButton->hide();

    m_converterButton->setText(QStringLiteral("Converter"));
    m_transferButton->setText(localized("Add to Transfer List"));
    m_transferButton->setToolTip(localized("Add to Transfer List"));

    connect(m_deleteButton, &QAbstractButton::clicked, this, &DownloadedActionViewCtrl::clickDelete);
    connect(m_converterButton, &QAbstractButton::clicked, this, &DownloadedActionViewCtrl::clickConverter);
    connect(m_transferButton, &QAbstractButton::clicked, this, &DownloadedActionViewCtrl::clickTransfer);
    connect(m_deleteConverterButton, &QAbstractButton::clicked, this, &DownloadedActionViewCtrl::clickStopConverter);
    // One button serves both directions: m_pauseForm decides which code goes out, and the called
    // method then flips the form for the next click.
    connect(m_pauseButton, &QAbstractButton::clicked, this, [this] {
        if (m_pauseForm) {
            pauseConverter();
        } else {
            resumeConverter();
        }
    });

    setPauseAction();
    theme();
    // The callback captures this, so the registration must end before the object does; the
    // destructor takes care of that.
    NotificationCenter::defaultCenter().addObserver(this, kAppThemeDidChange, [this](const Notification&) { theme(); });
}

DownloadedActionViewCtrl::~DownloadedActionViewCtrl()
{
    // Unregistering comes first, so that no theme change can reach theme() once the buttons are
    // deleted.
    NotificationCenter::defaultCenter().removeObserver(this);
    m_delegate = nullptr;
    // Deletes the buttons along with the widget. If a parent widget already destroyed it, the
    // pointer is null and the delete does nothing.
    delete m_view.data();
}

QWidget* DownloadedActionViewCtrl::view() const
{
    return m_view.data();
}

void DownloadedActionViewCtrl::theme()
{
    m_converterButton->setButtonDisplayType(MGHoverButtonDisplayTypeFill);
    m_transferButton->setButtonDisplayType(MGHoverButtonDisplayTypeFill);
    setButtonImages(m_deleteConverterButton, "mainform-745", "mainform-747");
    setButtonImages(m_deleteButton, "Slice-picture-27_", "Slice-picture-29_");
    if (m_view) {
        m_view->update();
    }
}

// Pause and stop are left alone here, so they stay as the constructor hid them whatever the
// preset.
void DownloadedActionViewCtrl::show(bool deleteShown, bool converterShown, bool transferShown)
{
    m_deleteButton->setVisible(deleteShown);
    m_converterButton->setVisible(converterShown);
    m_transferButton->setVisible(transferShown);
}

void DownloadedActionViewCtrl::displayWithDownloaed()
{
    show(true, true, false);
}

void DownloadedActionViewCtrl::displayWithOnlyDelete()
{
    show(true, false, false);
}

// Delete alone, the same set as displayWithOnlyDelete; transfer rows get this one.
void DownloadedActionViewCtrl::displayWithConverter()
{
    show(true, false, false);
}

void DownloadedActionViewCtrl::displayWithConverterFinish()
{
    show(true, false, true);
}

// While a task waits or runs the bar offers nothing, not even delete.
void DownloadedActionViewCtrl::displayWithConvertering()
{
    show(false, false, false);
}

void DownloadedActionViewCtrl::send(uint64_t type)
{
    if (m_delegate) {
        m_delegate->downloadedActionChangedWithType(type);
    }
}

void DownloadedActionViewCtrl::clickDelete()
{
    send(DownloadedActionDelete);
}

void DownloadedActionViewCtrl::clickConverter()
{
    send(DownloadedActionConverter);
}

void DownloadedActionViewCtrl::clickTransfer()
{
    send(DownloadedActionTransfer);
}

// The code goes out before the form changes, so a delegate asking isPauseForm() during the call
// still gets true.
void DownloadedActionViewCtrl::pauseConverter()
{
    send(DownloadedActionPause);
    setStartAction();
}

void DownloadedActionViewCtrl::resumeConverter()
{
    send(DownloadedActionResume);
    setPauseAction();
}

void DownloadedActionViewCtrl::clickStopConverter()
{
    send(DownloadedActionStop);
}

// The flag and the pictures change together, because the click handler trusts the flag and the
// user trusts the picture.
void DownloadedActionViewCtrl::setPauseAction()
{
    m_pauseForm = true;
    setButtonImages(m_pauseButton, "mainform-761", "mainform-763");
}

void DownloadedActionViewCtrl::setStartAction()
{
    m_pauseForm = false;
    setButtonImages(m_pauseButton, "mainform-769", "mainform-771");
}
