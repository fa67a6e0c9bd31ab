/*
 * Builds labels and recolours widgets for the rows, keeping no state of its own. New labels belong
 * to the parent passed in, and colours are set through the widget's palette.
 */
#include "DataModule/Download/Controller/RowWidgets.h"

#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/UIManager/UIManager.h"

#include <QFrame>
#include <QLabel>
#include <QStringList>

namespace RowWidgets {

QLabel* imageLabel(QWidget* parent, const QRect& frame)
{
    auto* label = new QLabel(parent);
    label->setGeometry(frame);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* textLabel(QWidget* parent, const QRect& frame, int pointSize)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    // Works on a copy of the palette, so the other roles keep their colours. Labels draw with
    // WindowText, item views and text fields with Text.
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::Text, colour);
    widget->setPalette(colours);
}

void fill(QFrame* frame, const QColor& colour)
{
    QPalette colours = frame->palette();
    colours.setColor(QPalette::Window, colour);
    frame->setPalette(colours);
    // Filling is switched off only at alpha 0; a half-transparent colour is still painted.
    frame->setAutoFillBackground(colour.alpha() > 0);
}

void setButtonImages(MGHoverButton* button, const char* normal, const char* pressed)
{
    // The normal image serves for hover and disabled too, giving "a,a,b,a" for images a and b.
    const QString image = QString::fromLatin1(normal);
    UIManager::setupHoverButtonThemeInMain(
        button, QStringList{image, image, QString::fromLatin1(pressed), image}.join(QLatin1Char(',')));
}

} // namespace RowWidgets
