/*
 * Shows two question-and-answer pairs in a fixed-size modal dialog, and supplies the placing
 * routine that ProfileLevelWndCtl uses too. The constructor builds the whole window, so the labels
 * exist at once and runModal has just to place it and enter the modal loop. The labels are
 * children of the dialog and go away with it.
 */
#include "BasicModule/FormatSelector/EncodeSetting/QuestionMaskWndCtl.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>

namespace {

// Word wrap and top alignment let a longer translation flow down inside its fixed frame; the frame
// doesn't grow with the text.
QLabel* text(QWidget* parent, const QString& value, const QRect& frame, bool bold)
{
    auto* label = new QLabel(value, parent);
    label->setGeometry(frame);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = FontExtension::systemFontOfSize(bold ? 13 : 12);
    font.setBold(bold);
    label->setFont(font);
    WidgetThemeColors::setTextColor(label, ThemeColor::color_B1B1B1());
    return label;
}

} // namespace

QuestionMaskWndCtl::QuestionMaskWndCtl() : m_window(std::make_unique<ModalRunDialog>(kModalAbort))
{
    const auto tr = [](const char* s) { return QCoreApplication::translate("EncSettingWindow", s); };
    m_window->setWindowTitle(QString());
    m_window->setFixedSize(420, 180);
    // The source strings are lookup keys for the translation, so the full-width question mark and
    // the trailing spaces below must match the catalogue exactly, or the untranslated text
    // appears.
    m_questionSmartFit = text(m_window.get(), tr("What's Smart Fit\uFF1F"), QRect(24, 20, 372, 20), true);
    m_keySmartFit = text(m_window.get(),
                         tr("Intelligently recognizes the input video's settings and preserves original quality.  "),
                         QRect(24, 44, 372, 40), false);
    m_questionCustom = text(m_window.get(), tr("What's Create Custom\uFF1F"), QRect(24, 98, 372, 20), true);
    m_keyCustom = text(m_window.get(), tr("Save an often-used format's settings to use next time without adjusting."),
                       QRect(24, 122, 372, 40), false);
    WidgetThemeColors::setBackgroundColor(m_window.get(), ThemeColor::windowBackgroundColor());
    WindowCommon::zoomButtonHidden(m_window.get(), true);
    WindowCommon::miniButtonHidden(m_window.get(), true);
}

QuestionMaskWndCtl::~QuestionMaskWndCtl() = default;

void QuestionMaskWndCtl::placeBelowParentTop(QWidget* window, const QWidget* parent)
{
    if (!window || !parent) {
        return;
    }
    const QRect area = parent->frameGeometry();
    window->winId(); // the frame is known once the native window exists
    const QSize size = window->frameGeometry().size();
    // With a parent frame at x 100, y 50 and 1000 wide, a 420 wide window goes to x = 100 + (1000
    // - 420) / 2 = 390, y = 80.
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + 30);
}

int QuestionMaskWndCtl::runModal(QWidget* parent)
{
    placeBelowParentTop(m_window.get(), parent);
    return m_window->exec();
}
