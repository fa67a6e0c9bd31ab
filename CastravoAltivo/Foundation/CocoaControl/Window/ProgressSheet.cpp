/*
 * Assembles a fixed-size sheet from widgets at set positions and hands back plain pointers to
 * them. Nothing is shown or connected here; that is left to the caller. The dialog has no parent,
 * so the caller must also delete it, which takes its child widgets along.
 */
#include "Foundation/CocoaControl/Window/ProgressSheet.h"

#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QDialog>
#include <QLabel>

namespace {

constexpr int kMargin = 20;

} // namespace

ProgressSheet makeProgressSheet(QSize size, const QString& objectName, const QString& cancelTitle)
{
    ProgressSheet sheet;
    sheet.window = new QDialog(nullptr, Qt::Sheet | Qt::FramelessWindowHint);
    sheet.window->setObjectName(objectName);
    sheet.window->setWindowModality(Qt::WindowModal);
    sheet.window->setFixedSize(size);
    // Made before the other children, so that they stack above it.
    sheet.background = new BackgroundView(sheet.window);
    sheet.background->setGeometry(0, 0, size.width(), size.height());
    sheet.background->setBackgroundColor(ThemeColor::tableViewcommon_Color());
    sheet.progress = new MGProgressIndicator(sheet.window);
    sheet.progress->setGeometry(kMargin, 60, size.width() - 2 * kMargin, 10);
    sheet.cancel = new MGHoverButton(sheet.window);
    sheet.cancel->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
    sheet.cancel->setText(cancelTitle);
    // In a sheet of 400 by 150 the button lands at 290, 110, leaving 20 to its right and 14 below.
    sheet.cancel->setGeometry(size.width() - kMargin - 90, size.height() - 14 - 26, 90, 26);
    return sheet;
}

QLabel* progressSheetLabel(QWidget* window, int y, int height, int pixelSize)
{
    auto* label = new QLabel(window);
    // File, page and device names are shown as typed, never read as markup.
    label->setTextFormat(Qt::PlainText);
    // Reads the window's present width, so the window must have its size by now.
    label->setGeometry(kMargin, y, window->width() - 2 * kMargin, height);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    label->setPalette(palette);
    if (pixelSize > 0) {
        QFont font = label->font();
        font.setPixelSize(pixelSize);
        label->setFont(font);
    }
    // A label added to a sheet already on screen stays hidden until the caller shows it.
    return label;
}
