/*
 * Shows an icon and a title in a row and restyles both for the selected state. Changing the icon
 * name or the selection stores the value and calls the virtual applyStyle, which fetches the icon
 * through the virtual iconFor. Subclasses can thus change the icon source or style more labels
 * without touching the setters.
 */
#include "BasicModule/FormatSelector/FormatCategoryTCV.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "Groundel/SlicesManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

FormatCategoryTCV::FormatCategoryTCV(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 6, 0);
    layout->setSpacing(8);
    m_image = new QLabel(this);
    m_image->setFixedSize(24, 24);
    m_text = new QLabel(this);
    layout->addWidget(m_image);
    layout->addWidget(m_text, 1);
    setAttribute(Qt::WA_TranslucentBackground);
    // During construction this runs this class's own version, even for a subclass, which has to
    // call its override itself.
    applyStyle();
}

QImage FormatCategoryTCV::iconWithName(const QString& name)
{
    // The first sheet is asked without a lookup that would log a miss: most category art is in
    // the second.
    const QString first = QStringLiteral("FormatIcons");
    const bool inFirst = SlicesManager::defaultManager().sliceInfo(name, first, nullptr);
    return UIManager::sliceNamed(name, inFirst ? first : QStringLiteral("FormatIcons2"));
}

void FormatCategoryTCV::setIconName(const QString& name)
{
    m_iconName = name;
    applyStyle();
}

void FormatCategoryTCV::setBackgroundStyle(bool selected)
{
    m_selected = selected;
    applyStyle();
}

void FormatCategoryTCV::applyStyle()
{
    // A selected row asks for the name with "-Alt" added, so "Name" becomes "Name-Alt"; an empty
    // name skips the lookup.
    const QImage icon =
        m_iconName.isEmpty() ? QImage() : iconFor(m_selected ? m_iconName + QStringLiteral("-Alt") : m_iconName);
    // Scaling keeps the proportions, so a 48 by 32 icon becomes 24 by 16; a null icon clears the
    // previous picture.
    m_image->setPixmap(icon.isNull() ? QPixmap()
                                     : QPixmap::fromImage(icon).scaled(m_image->size(), Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation));
    colourLabel(m_text, m_selected);
}

void FormatCategoryTCV::colourLabel(QLabel* label, bool selected)
{
    if (!label) {
        return;
    }
    const QColor color = (selected ? ThemeColor::controlTextHighlightColor() : ThemeColor::color_B1B1B1()).color();
    // HexArgb keeps the colour's alpha in the style sheet.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
}
