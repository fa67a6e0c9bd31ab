/*
 * Builds the text labels and picture holders the connection pages are laid out with, and puts
 * theme colours and images into them. The parent widget owns what is made here. The two setters
 * can be called again on the same label, which is how the pages follow a theme change.
 */
#include "MainModule/Transfer/DeviceConnect/ConnectPageStyle.h"

#include "MainModule/Transfer/TransferConstants.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace ConnectPageStyle {

QString tr(const char* text)
{
    return QCoreApplication::translate(kDeviceConnectContext, text);
}

QLabel* makeLabel(QWidget* parent, const QString& text, int pointSize, bool bold, const QRect& frame)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    return label;
}

void setTextColor(QLabel* label, const ThemeColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.color());
    label->setPalette(palette);
}

QLabel* makePicture(QWidget* parent, const QRect& frame)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(frame);
    return label;
}

void setPicture(QLabel* label, const QImage& image)
{
    // A missing image empties the label, so the picture of the previous theme does not stay
    // behind.
    if (image.isNull()) {
        label->clear();
        return;
    }
    // Images are shrunk but not enlarged: in a 120 x 120 label a 240 x 120 image becomes 120 x 60,
    // while an 80 x 60 one keeps its size.
    const bool fits = image.width() <= label->width() && image.height() <= label->height();
    label->setPixmap(
        QPixmap::fromImage(fits ? image : image.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace ConnectPageStyle
