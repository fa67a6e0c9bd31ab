// Progress bars at several values and margins, a frame of the waiting animation, the capacity
// and quality bars, a busy circle and the HUD over a window.

#include "GalleryPages.h"

#include "Foundation/CocoaControl/Control/CircleAnimationView.h"
#include "Foundation/CocoaControl/Control/CircleImageView.h"
#include "Foundation/CocoaControl/Control/CustomerProgressView.h"
#include "Foundation/CocoaControl/Control/DVDCapacityBar.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/CocoaControl/Control/QualityLevelView.h"
#include "Foundation/CocoaControl/Control/SimpleHUDView.h"
#include "Foundation/CocoaControl/Control/ThinProgressView.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace GalleryPages {

namespace {

// A ring with a bright head, the picture a busy circle turns.
QImage ringImage(int side, const QColor& colour)
{
    // A new QImage holds undefined pixels, so it is cleared to transparent before the arc is
    // drawn.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient starts at 90 degrees, the top of the circle, and runs counter-clockwise from
    // the full colour to transparent.
    QConicalGradient gradient(side / 2.0, side / 2.0, 90);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(1, Qt::transparent);
    painter.setPen(QPen(QBrush(gradient), side / 10.0, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree: the arc starts at the top and runs 300
    // degrees counter-clockwise, leaving a gap of 60. For a side of 48 the rectangle starts at 4.8
    // and is 38.4 wide. The pen of 4.8 reaches 2.4 beyond it, so the stroke stays inside the
    // image.
    painter.drawArc(QRectF(side / 10.0, side / 10.0, side * 0.8, side * 0.8), 90 * 16, 300 * 16);
    return image;
}

// The bar is 160 points wide like the other bars of this page, so their fills can be compared from
// row to row. Without `margins` the fill margins are zero.
MGProgressIndicator* indicator(double value, const QMarginsF& margins = {})
{
    auto* bar = new MGProgressIndicator;
    bar->setFixedSize(160, 12);
    bar->setFillMargins(margins);
    bar->setDoubleValue(value);
    return bar;
}

} // namespace

void buildProgressPage(QWidget&, QGridLayout* grid)
{
    addRow(grid, QStringLiteral("indicator 0, 25, 50, 99.2"),
           {indicator(0), indicator(25), indicator(50), indicator(99.2)});
    auto* waiting = indicator(0);
    // The animation is started while the page is built, but the picture catches just one moment of
    // it.
    waiting->startAnimation(nullptr);
    // QMarginsF takes left, top, right, bottom, so these margins leave 120 of the 160 points
    // between them.
    addRow(grid, QStringLiteral("margins 20 | 20 at 50; waiting"), {indicator(50, QMarginsF(20, 0, 20, 0)), waiting});

    QList<QWidget*> rows;
    // 3.75 of 160 points is a fill of 6: two halves instead of caps and middle.
    for (float value : {0.f, 3.75f, 40.f, 100.f}) {
        auto* view = new CustomerProgressView;
        view->setBgImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-565_")));
        view->setFillImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-567_")));
        view->setRedianLength(4);
        view->setValue(value);
        view->setFixedSize(160, 12);
        rows << view;
    }
    addRow(grid, QStringLiteral("row progress 0, W 6, 40, 100"), rows);

    QList<QWidget*> thins;
    // Progress is a fraction from 0 to 1 here, not a percentage as in the rows above; 0.3 of 160
    // points is 48.
    for (double progress : {0.0, 0.3, 1.0}) {
        auto* view = new ThinProgressView;
        view->setProgress(progress);
        view->setFixedSize(160, 2);
        thins << view;
    }
    addRow(grid, QStringLiteral("thin 0, 0.3, 1"), thins);

    QList<QWidget*> capacities;
    // Each pair is the used amount and the capacity. The first is exactly half, the second is
    // 1,200,000,000 over, and the third is about 28 percent of its capacity. Naming std::pair
    // gives the braced list an element type that the loop can deduce.
    for (auto [used, capacity] : {std::pair{2350000000.f, 4700000000.f}, std::pair{5900000000.f, 4700000000.f},
                                  std::pair{300000000.f, 1073741824.f}}) {
        auto* bar = new DVDCapacityBar;
        bar->setOverValue(capacity);
        bar->setValue(used);
        bar->setCapacityColor(ThemeColor::color_7B4DBC().color());
        bar->setOverColor(ThemeColor::color_F9745F().color());
        bar->setBGColor(QColor(30, 28, 29));
        bar->setFixedSize(160, 14);
        capacities << bar;
    }
    addRow(grid, QStringLiteral("capacity (half, over, MB)"), capacities);

    QList<QWidget*> levels;
    // The first ratio is close to 0 and the last is above 1, so the row shows both ends of the
    // scale as well as three values between them.
    for (double ratio : {0.005, 0.2, 0.4, 0.6, 1.7}) {
        auto* view = new QualityLevelView;
        view->setTotalMediaVolumePerTotalDiscVolume(ratio);
        view->setFixedSize(160, 16);
        levels << view;
    }
    addRow(grid, QStringLiteral("quality 0.005, 0.2, 0.4, 0.6, 1.7"), levels);

    auto* circle = new CircleImageView;
    // The ring is drawn at 48, the size of the view, so the picture and the widget match.
    circle->setImage(ringImage(48, ThemeColor::color_7B4DBC().color()));
    circle->setFixedSize(48, 48);
    circle->startAnimating();
    auto* turning = new CircleAnimationView;
    turning->setBgImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-332_")));
    turning->setCircleImage(ringImage(48, QColor(76, 223, 253)));
    turning->setFixedSize(48, 48);
    turning->startAnimating();

    // A small window with the HUD over it.
    auto* covered = new QWidget;
    covered->setFixedSize(300, 180);
    // A child widget doesn't paint its own background by default, so without this the palette
    // colour set below would not show.
    covered->setAutoFillBackground(true);
    QPalette palette = covered->palette();
    palette.setColor(QPalette::Window, QColor(60, 56, 57));
    covered->setPalette(palette);
    // Built on `covered`, the layout makes the label and the button its children as they are
    // added. The stretch at the end keeps them at the top.
    auto* layout = new QVBoxLayout(covered);
    auto* text = new QLabel(QStringLiteral("Artwork and tags of 12 files"));
    text->setStyleSheet(QStringLiteral("color: #b1b1b1"));
    layout->addWidget(text);
    auto* save = new MGHoverButton;
    save->setButtonDisplayType(MGHoverButtonDisplayTypeFill);
    save->setText(QStringLiteral("Save"));
    save->setFixedSize(100, 30);
    layout->addWidget(save);
    layout->addStretch();
    // The HUD is a child of `covered` but not part of its layout, so it keeps the geometry given
    // here, which equals the fixed 300 × 180. It is made after the label and the button and so
    // lies above them; made earlier, it would be covered by them.
    auto* hud = new SimpleHUDView(covered);
    hud->setGeometry(0, 0, 300, 180);
    hud->setDrawRoundRect(true);
    hud->setTitle(QStringLiteral("Searching..."));
    hud->startAnimation();
    // Puts `covered` into the grid as a single widget, so its label, button and HUD move and are
    // deleted together with it.
    addRow(grid, QStringLiteral("busy circle, turning circle, HUD"), {circle, turning, covered});
}

} // namespace GalleryPages
