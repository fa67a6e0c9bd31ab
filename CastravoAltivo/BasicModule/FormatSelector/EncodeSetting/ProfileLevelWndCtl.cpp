/*
 * Builds a fixed-size modal dialog with two labelled pop-ups and runs it over a parent. runModal
 * makes the window on demand through loadWindow, places it with QuestionMaskWndCtl's helper and
 * blocks in exec until the dialog ends. The dialog is the parent of the labels and pop-ups, so the
 * raw pop-up pointers are null before loading and live as long as the dialog afterwards.
 */
#include "BasicModule/FormatSelector/EncodeSetting/ProfileLevelWndCtl.h"

#include "BasicModule/FormatSelector/EncodeSetting/EncSettingWindowLogic.h"
#include "BasicModule/FormatSelector/EncodeSetting/QuestionMaskWndCtl.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"

#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>

namespace {

MGPullDownButton* taggedPullDown(QWidget* parent, const QList<QPair<QString, int64_t>>& entries, const QRect& frame)
{
    auto* button = new MGPullDownButton(parent);
    auto menu = std::make_shared<CMMenu>();
    for (const auto& [title, tag] : entries) {
        auto item = CMMenuItem::menuItemWithTitle(title);
        item->setTag(tag);
        menu->addItem(item);
    }
    button->setCmmenu(menu);
    button->setGeometry(frame);
    return button;
}

} // namespace

ProfileLevelWndCtl::ProfileLevelWndCtl() = default;

// Defined here because deleting through unique_ptr needs the complete QDialog type, which the
// header only declares.
ProfileLevelWndCtl::~ProfileLevelWndCtl() = default;

void ProfileLevelWndCtl::loadWindow()
{
    // A repeated call keeps the existing window and its pop-ups instead of replacing them.
    if (m_window) {
        return;
    }
    m_window = std::make_unique<ModalRunDialog>(QuestionMaskWndCtl::kModalAbort);
    m_window->setFixedSize(300, 110);
    WidgetThemeColors::setBackgroundColor(m_window.get(), ThemeColor::windowBackgroundColor());
    const auto tr = [](const char* s) { return QCoreApplication::translate("EncSettingWindow", s); };
    auto* profile = new QLabel(tr("Profile:"), m_window.get());
    profile->setGeometry(20, 24, 80, 24);
    auto* level = new QLabel(tr("Level:"), m_window.get());
    level->setGeometry(20, 62, 80, 24);
    for (QLabel* label : {profile, level}) {
        WidgetThemeColors::setTextColor(label, ThemeColor::color_B1B1B1());
    }
    m_cbxProfile = taggedPullDown(m_window.get(), EncSettingWindowLogic::profileEntries(), QRect(110, 22, 170, 26));
    m_cbxLevel = taggedPullDown(m_window.get(), EncSettingWindowLogic::levelEntries(), QRect(110, 60, 170, 26));
}

int ProfileLevelWndCtl::runModal(QWidget* parent)
{
    // Has to come first: the placing helper does nothing for a null window, and exec needs a
    // dialog.
    loadWindow();
    QuestionMaskWndCtl::placeBelowParentTop(m_window.get(), parent);
    return m_window->exec();
}
