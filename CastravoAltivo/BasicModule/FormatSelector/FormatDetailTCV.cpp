/*
 * Extends the category cell with two detail labels and two image buttons. The constructor rebuilds
 * the inherited row so that the title sits above the details, and installs this cell as event
 * filter on both buttons. The filter turns enter, leave, press and release events into flags, from
 * which the slice names and then the button icons are chosen. The Delete button's visibility
 * depends separately on the pointer being in the cell and on the hide flag.
 */
#include "BasicModule/FormatSelector/FormatDetailTCV.h"

#include "Foundation/UIManager/UIManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* imageButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(22, 22);
    button->setIconSize(QSize(22, 22));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

} // namespace

FormatDetailTCV::FormatDetailTCV(QWidget* parent) : FormatCategoryTCV(parent)
{
    // The cast relies on the base constructor having installed a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(layout());
    // The title leaves the row before it joins the column, since a widget belongs in one layout at
    // a time.
    row->removeWidget(m_text);
    m_texts = new QWidget(this);
    auto* column = new QVBoxLayout(m_texts);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(1);
    m_lblSize = new QLabel(m_texts);
    m_lblAVEncoder = new QLabel(m_texts);
    m_text->setParent(m_texts);
    column->addWidget(m_text);
    auto* details = new QHBoxLayout;
    details->setSpacing(12);
    details->addWidget(m_lblSize);
    details->addWidget(m_lblAVEncoder, 1);
    column->addLayout(details);
    row->addWidget(m_texts, 1);
    m_btnModify = imageButton(this);
    m_btnDelete = imageButton(this);
    // A hidden button takes no room in the layout. When it appears, the text column gives up 30
    // pixels: 22 for the button and 8 for the row's spacing.
    m_btnDelete->hide();
    row->addWidget(m_btnModify);
    row->addWidget(m_btnDelete);
    m_btnModify->installEventFilter(this);
    m_btnDelete->installEventFilter(this);
    QFont small = font();
    // A 10 point font gives 8.5 points for the details.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_lblSize->setFont(small);
    m_lblAVEncoder->setFont(small);
    updateButtonImages();
    // The base constructor could reach only its own applyStyle, so the two detail labels get their
    // colour here.
    applyStyle();
}

QImage FormatDetailTCV::iconFor(const QString& name) const
{
    // Looks in one sheet only, without the base class's fallback to the second.
    return UIManager::sliceNamed(name, QStringLiteral("FormatIcons"));
}

void FormatDetailTCV::applyStyle()
{
    FormatCategoryTCV::applyStyle();
    colourLabel(m_lblSize, m_selected);
    colourLabel(m_lblAVEncoder, m_selected);
}

// This setter and setMouseInside apply the same condition, each keeping its own flag, so the two
// can be called in either order. The hide flag starts as true, so hovering alone doesn't reveal
// the button.
void FormatDetailTCV::setShouldHideDeleteBtn(bool hide)
{
    m_shouldHideDeleteBtn = hide;
    m_btnDelete->setVisible(m_mouseInside && !m_shouldHideDeleteBtn);
}

void FormatDetailTCV::setMouseInside(bool inside)
{
    m_mouseInside = inside;
    m_btnDelete->setVisible(inside && !m_shouldHideDeleteBtn);
}

QString FormatDetailTCV::modifySlice() const
{
    // Pressed wins over hover, because the pointer is normally inside the button while it is held
    // down.
    if (m_modifyPressed) {
        return QStringLiteral("Slice-picture-463_");
    }
    return m_mouseInSideModifyBtn ? QStringLiteral("Slice-picture-461_") : QStringLiteral("Slice-picture-459_");
}

QString FormatDetailTCV::deleteSlice() const
{
    if (m_deletePressed) {
        return QStringLiteral("Slice-Delete-Pressed");
    }
    return m_mouseInSideDeleteBtn ? QStringLiteral("Slice-Delete-Hover") : QStringLiteral("Slice-Delete-Normal");
}

void FormatDetailTCV::updateButtonImages()
{
    // One image for every icon mode: the button's state is chosen here, the style never swaps it
    // (a tool button draws no "pressed" icon of its own).
    const auto icon = [](const QString& slice) {
        const QPixmap pixmap = QPixmap::fromImage(UIManager::sliceNamedInMain(slice));
        QIcon result;
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected}) {
            result.addPixmap(pixmap, mode, QIcon::Off);
        }
        return result;
    };
    m_btnModify->setIcon(icon(modifySlice()));
    m_btnDelete->setIcon(icon(deleteSlice()));
}

bool FormatDetailTCV::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const bool inside = event->type() == QEvent::Enter;
        if (watched == m_btnModify) {
            m_mouseInSideModifyBtn = inside;
        } else if (watched == m_btnDelete) {
            m_mouseInSideDeleteBtn = inside;
        }
        updateButtonImages();
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        const bool pressed = event->type() == QEvent::MouseButtonPress;
        if (watched == m_btnModify) {
            m_modifyPressed = pressed;
        } else if (watched == m_btnDelete) {
            m_deletePressed = pressed;
        }
        updateButtonImages();
    }
    // The event is passed on and not consumed by the tracking above, so the buttons can still
    // react to clicks.
    return FormatCategoryTCV::eventFilter(watched, event);
}
