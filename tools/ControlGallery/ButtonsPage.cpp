// Check boxes and radios in every state, and the image buttons.

#include "GalleryPages.h"

#include "Foundation/CocoaControl/Cell/HLImageCell.h"
#include "Foundation/CocoaControl/Control/BackgroundButton.h"
#include "Foundation/CocoaControl/Control/CropImageButton.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHandCurButton.h"
#include "Foundation/CocoaControl/Control/QVToolButton.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"

#include <QPainter>

namespace GalleryPages {

namespace {

// A 90 × 90 host of an image cell, as a table cell would be.
class ImageCellView : public QWidget {
public:
    // The 70 × 70 image size leaves 20 points over in each direction of the fixed 90 × 90 view.
    explicit ImageCellView(const QImage& image)
    {
        m_cell.setImage(image);
        m_cell.setImageSize(QSizeF(70, 70));
        setFixedSize(90, 90);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QColor(80, 76, 77));
        // A one-pixel outline covers one pixel more than the rectangle's size, so the 90 × 90 area
        // is shrunk to 89 × 89 to keep the right and bottom edges inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        m_cell.drawWithFrame(painter, QRectF(rect()));
    }

private:
    HLImageCell m_cell;
};

// Makes one button for each entry of the state table, in table order. Check boxes and radios go
// through the same table, so their two rows line up column by column and differ only in `style`.
QList<QWidget*> checkRow(int style)
{
    // `state` is 0 for off, 1 for on and -1 for mixed. The three flags are independent, so
    // "Pressed on" is state 1 together with `down`.
    const struct {
        const char* title;
        int state;
        bool enabled, over, down;
    } states[] = {
        {"Off", 0, true, false, false},       {"On", 1, true, false, false},
        {"Mixed", -1, true, false, false},    {"Hovered", 0, true, true, false},
        {"Pressed", 0, true, false, true},    {"Pressed on", 1, true, false, true},
        {"Disabled", 0, false, false, false}, {"Disabled on", 1, false, false, false},
    };
    QList<QWidget*> row;
    for (const auto& state : states) {
        auto* button = new MGCheckButton;
        button->setCheckBoxStyle(style);
        button->setTitle(QLatin1String(state.title));
        button->setTextColor(ThemeColor::color_B1B1B1());
        button->setState(state.state);
        button->setEnabled(state.enabled);
        // Hover and press are set straight on the cell, since no pointer events arrive while a
        // still picture is made.
        button->cell()->setMouseOver(state.over);
        button->cell()->setMouseDown(state.down);
        button->setFixedSize(100, 20);
        row << button;
    }
    return row;
}

} // namespace

// The controls are made without a parent. The grid is already installed on the window, so adding
// them through addRow makes them its children, and they are deleted with it. The window parameter
// itself isn't needed here.
void buildButtonsPage(QWidget&, QGridLayout* grid)
{
    addRow(grid, QStringLiteral("check box"), checkRow(0));
    addRow(grid, QStringLiteral("radio"), checkRow(1));
    // Built outside checkRow because it needs a width of 130 and a title too long for it; it keeps
    // the default check box style.
    auto* longTitle = new MGCheckButton;
    longTitle->setTitle(QStringLiteral("A title much wider than its button"));
    longTitle->setTextColor(ThemeColor::color_B1B1B1());
    longTitle->setFixedSize(130, 20);
    addRow(grid, QStringLiteral("elided"), {longTitle});

    auto* link = new MGHandCurButton;
    link->setText(QStringLiteral("Learn more"));
    // `%1` takes the theme colour as a "#rrggbb" name. The dashed border makes the 200-point width
    // visible, so the right alignment of the shorter text can be judged.
    link->setStyleSheet(QStringLiteral("QPushButton { text-align: right; border: 1px dashed #504c4d; color: %1; }")
                            .arg(ThemeColor::color_7B4DBC().color().name()));
    link->setFixedSize(200, 24);
    addRow(grid, QStringLiteral("hand button"), {link});

    addRow(
        grid, QStringLiteral("image cell"),
        {new ImageCellView(UIManager::sliceNamed(QStringLiteral("illustration-36_"), QStringLiteral("illustration")))});

    QList<QWidget*> backgrounds;
    // Both buttons get the same three images and size, so the enabled flag is the only difference
    // between the two columns.
    for (bool enabled : {true, false}) {
        auto* button = new BackgroundButton;
        button->setImage(UIManager::sliceNamedInWindow(QStringLiteral("window-210_")));
        button->setAlternateImage(UIManager::sliceNamedInWindow(QStringLiteral("window-211_")));
        button->setBackgroundImg(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-332_")));
        button->setEnabled(enabled);
        button->setFixedSize(80, 44);
        backgrounds << button;
    }
    addRow(grid, QStringLiteral("background button"), backgrounds);

    QList<QWidget*> tools;
    // The loop order must match the caption: `false` gives the first column, up, and `true` the
    // second, down. Both icons are set on each button, and the status tells the two apart.
    for (bool down : {false, true}) {
        auto* button = new QVToolButton;
        // The six leading spaces move the text to the right, away from the icon point at x = 8.
        button->setText(QStringLiteral("      Delete"));
        button->setUpIcon(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-43_")));
        button->setDownIcon(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-45_")));
        button->setIconPoint(QPointF(8, 6));
        button->setButtonStatus(down);
        button->setFixedSize(100, 28);
        tools << button;
    }
    addRow(grid, QStringLiteral("tool button (up, down)"), tools);

    QList<QWidget*> crops;
    // The two enabled buttons differ only in alignment. Their order, right and then centre,
    // matches "group" and "origin" in the row's caption.
    for (Qt::Alignment alignment : {Qt::Alignment(Qt::AlignRight), Qt::Alignment(Qt::AlignHCenter)}) {
        auto* button = new CropImageButton;
        button->setText(QStringLiteral("Crop"));
        button->setBackgroundImg(UIManager::sliceNamedInWindow(QStringLiteral("window-210_")));
        button->setIsThreePartMode(true);
        button->setEditCropBgImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-332_")));
        button->setAlignment(alignment);
        button->setFixedSize(120, 44);
        crops << button;
    }
    // The disabled button stands outside the loop because it uses another background slice and
    // doesn't turn on the three-part mode.
    auto* disabled = new CropImageButton;
    disabled->setText(QStringLiteral("Crop"));
    disabled->setBackgroundImg(UIManager::sliceNamedInWindow(QStringLiteral("window-214_")));
    disabled->setEditCropBgImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-332_")));
    disabled->setAlignment(Qt::AlignRight);
    disabled->setEnabled(false);
    disabled->setFixedSize(120, 44);
    crops << disabled;
    addRow(grid, QStringLiteral("crop button (group, origin, disabled)"), crops);
}

} // namespace GalleryPages
