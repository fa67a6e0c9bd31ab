/*
 * Shows four read-only facts about a picture in a fixed-size dialog. The constructor builds the
 * rows with empty values, setImageItem fills them, and values reads the label texts back, so
 * before an item is set it returns four empty strings. The order of the titles and the indices
 * used in setImageItem must stay in step.
 */
#include "MainModule/ToolBox/ImageConverter/ImageAttributeWndCtrl.h"

#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItem.h"

#include <QLabel>

ImageAttributeWndCtrl::ImageAttributeWndCtrl(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Attribute"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(400, 170);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColor::backgroundColor().color());
    setPalette(palette);
    const QString titles[4] = {QStringLiteral("File Name:"), QStringLiteral("File Format:"),
                               QStringLiteral("File Size:"), QStringLiteral("Resolution:")};
    QPalette gray = palette;
    gray.setColor(QPalette::WindowText, ThemeColor::color_B1B1B1().color());
    // Rows are 34 pixels apart: the last one starts at 20 + 3 * 34 = 122 and ends at 146, inside
    // the height of 170. The dialog owns the labels as their parent.
    for (int i = 0; i < 4; ++i) {
        auto* title = new QLabel(titles[i], this);
        title->setGeometry(20, 20 + i * 34, 100, 24);
        title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        title->setPalette(gray);
        m_values[i] = new QLabel(this);
        m_values[i]->setGeometry(130, 20 + i * 34, 250, 24);
        m_values[i]->setPalette(gray);
    }
}

// A null item is stored, but the labels keep their earlier texts.
void ImageAttributeWndCtrl::setImageItem(std::shared_ptr<IM_ImageItem> item)
{
    m_item = std::move(item);
    if (!m_item) {
        return;
    }
    m_values[0]->setText(m_item->displayName());
    m_values[1]->setText(m_item->UTI());
    m_values[2]->setText(convertSizeToMacOSString(m_item->fileSize()));
    m_values[3]->setText(QStringLiteral("%1*%2").arg(m_item->width()).arg(m_item->height()));
}

QStringList ImageAttributeWndCtrl::values() const
{
    QStringList out;
    for (QLabel* label : m_values) {
        out << label->text();
    }
    return out;
}
