/*
 * Builds a small modal dialog with one text box and runs it on request. The buttons end the modal
 * loop through done(), whose number becomes the result of runModal(); the typed text stays in the
 * box, so customName() can be read after the run and until the next one empties it.
 */
#include "BasicModule/FormatSelector/EncodeSetting/CustomNameWndCtl.h"

#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

// The controls are children of the dialog, which deletes them; the raw member pointers are valid
// as long as m_window lives.
CustomNameWndCtl::CustomNameWndCtl() : m_window(std::make_unique<ModalRunDialog>(0))
{
    const auto tr = [](const char* s) { return QCoreApplication::translate("EncSettingWindow", s); };
    m_window->setFixedSize(380, 130);
    WidgetThemeColors::setBackgroundColor(m_window.get(), ThemeColor::windowBackgroundColor());
    m_lblCustomCaption = new QLabel(tr("Please input a name for your customized format:"), m_window.get());
    m_lblCustomCaption->setGeometry(20, 16, 340, 20);
    WidgetThemeColors::setTextColor(m_lblCustomCaption, ThemeColor::commonTextColor());
    m_txtEncSaveName = new QLineEdit(m_window.get());
    m_txtEncSaveName->setGeometry(20, 44, 340, 24);
    m_btnCancel = new MGHoverButton(m_window.get());
    m_btnCancel->setButtonDisplayType(MGHoverButtonDisplayTypeSettings);
    m_btnCancel->setText(tr("Cancel"));
    m_btnCancel->setGeometry(180, 88, 84, 26);
    m_btnOK = new MGHoverButton(m_window.get());
    m_btnOK->setButtonDisplayType(MGHoverButtonDisplayTypePage);
    m_btnOK->setText(tr("OK"));
    m_btnOK->setGeometry(276, 88, 84, 26);
    connect(m_btnOK, &QAbstractButton::clicked, this, &CustomNameWndCtl::clickBtnOK);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &CustomNameWndCtl::clickBtCancel);
    m_txtEncSaveName->clear();
    WindowCommon::moveWindowToCenter(m_window.get(), QRect());
}

CustomNameWndCtl::~CustomNameWndCtl() = default;

int CustomNameWndCtl::runModal()
{
    // The same dialog can run more than once, so the name of the previous run has to go first.
    m_txtEncSaveName->clear();
    m_txtEncSaveName->setFocus();
    return m_window->exec();
}

QString CustomNameWndCtl::customName() const
{
    return m_txtEncSaveName->text();
}

void CustomNameWndCtl::clickBtnOK()
{
    // An empty name leaves the dialog running, so a result of 1 means that customName() has text.
    if (m_txtEncSaveName->text().isEmpty()) {
        return;
    }
    m_window->done(1);
}

void CustomNameWndCtl::clickBtCancel()
{
    m_window->done(0);
}
