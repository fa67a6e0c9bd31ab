/*
 * Keeps one ordered photo list that feeds both the browser strip and a timer-driven preview.
 * Photos enter through addPhotoByArray; removals and moves come back from the browser through the
 * data source methods, which change the list itself, and getGifArray reads the resulting order. An
 * empty list swaps the settings box for the tip. The window pointer may be null and is told only
 * when a removal leaves the list empty.
 */
#include "MainModule/ToolBox/GIFMaker/PhotoMakerViewCtrl.h"

#include "Foundation/CocoaControl/Control/CustomizeScroller.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/ToolBox/GIFMaker/GifMakerConstants.h"
#include "MainModule/ToolBox/GIFMaker/GifMakerLabel.h"
#include "MainModule/ToolBox/GIFMaker/VazIzuveImageBrowserView.h"

#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QLabel>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace GifMakerConstants;

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

} // namespace

PhotoMakerViewCtrl::PhotoMakerViewCtrl(QObject* parent) : QObject(parent)
{
    connect(&m_previewTimer, &QTimer::timeout, this, &PhotoMakerViewCtrl::previewGif);
    // Must come before setPreviewSize, which reads the settings box and places the preview label.
    buildView();
    setPreviewSize(QSizeF());
    startPreview(); // nothing while the list is empty
}

PhotoMakerViewCtrl::~PhotoMakerViewCtrl()
{
    m_previewTimer.stop();
    // The browser lets go of this data source before the view holding it is deleted.
    if (m_browser) {
        m_browser->setDataSource(nullptr);
    }
    delete m_view;
}

void PhotoMakerViewCtrl::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("PhotoMakerView"));
    m_view->resize(kViewWidth, kViewHeight);

    m_settingsBox = new QWidget(m_view);
    m_settingsBox->setGeometry(0, 0, kViewWidth, kViewHeight);
    m_previewImage = new QLabel(m_settingsBox);
    m_previewImage->setScaledContents(true);
    m_previewImage->setObjectName(QStringLiteral("previewImage"));
    // The selector matches the object name set above; if the two differ, the border is lost.
    m_previewImage->setStyleSheet(QStringLiteral("QLabel#previewImage { border: 1px solid %1; border-radius: 2px; }")
                                      .arg(ThemeColor::orangeLineHighliteColor().color().name()));

    m_browser = new VazIzuveImageBrowserView(m_settingsBox);
    m_browser->setGeometry(kPreviewColumn, 10, kViewWidth - kPreviewColumn - 10, kViewHeight - 20);
    m_browser->setDataSource(this);
    m_scroller = new CustomizeScroller(Qt::Vertical, m_browser);
    m_scroller->setDrawSlot(true);
    m_scroller->setSlotColor(ThemeColor::slotColor());
    m_scroller->setDrawSystemKnob(true);
    m_browser->setVerticalScrollBar(m_scroller);

    // A child of the view rather than of the settings box, so it can show while the box is hidden.
    m_tip = GifMakerLabel::textLabel(m_view, 13);
    m_tip->setAlignment(Qt::AlignCenter);
    m_tip->setWordWrap(true);
    m_tip->setText(QStringLiteral("%1 %2").arg(localized(kPhotoTip), localized(kPhotoLimitTip)));
    // The width is fixed at 560 before adjustSize, so that the height is worked out for the
    // wrapped text; centring then uses the final size.
    m_tip->setFixedWidth(kViewWidth - 160);
    m_tip->adjustSize();
    m_tip->move((kViewWidth - m_tip->width()) / 2, (kViewHeight - m_tip->height()) / 2);
    updateEmptyState();
}

double PhotoMakerViewCtrl::delayTime()
{
    const qint64 ms = UserDefaults::standard().integerForKey(kVAZIzuveDelayTime);
    return ms != 0 ? double(ms) / 1000.0 : kDefaultPhotoDelay;
}

void PhotoMakerViewCtrl::updateEmptyState()
{
    const bool empty = m_photoDatasource.empty();
    m_settingsBox->setVisible(!empty);
    m_tip->setVisible(empty);
}

void PhotoMakerViewCtrl::addPhotoByArray(const QStringList& paths)
{
    for (const QString& entry : paths) {
        const QUrl url(entry);
        m_photoDatasource.push_back(std::make_unique<PhotoImageObject>(url.isLocalFile() ? url.toLocalFile() : entry));
    }
    updateEmptyState();
    // Starts the timer only if it is idle. The updateDatasource call after it resets the index, so
    // the next tick shows the first photo whether or not the preview was already running.
    startPreview();
    updateDatasource();
}

QStringList PhotoMakerViewCtrl::getGifArray() const
{
    QStringList paths;
    for (const auto& photo : m_photoDatasource) {
        paths << photo->path();
    }
    return paths;
}

void PhotoMakerViewCtrl::updateDatasource()
{
    m_browser->reloadData();
    // previewGif increments before it shows, so -1 makes the next tick land on photo 0.
    m_preViewIndex = -1;
}

// The longer side becomes 320 and the other follows in proportion, cut to whole pixels: 640 × 480
// gives 320 × 240, 480 × 640 gives 240 × 320. A square takes the second branch and gives 320 ×
// 320.
void PhotoMakerViewCtrl::setPreviewSize(const QSizeF& size)
{
    int width = kPreviewSide;
    int height = kPreviewSide * 3 / 4;
    if (!size.isEmpty()) {
        if (size.width() > size.height()) {
            width = kPreviewSide;
            height = int(size.height() * kPreviewSide / size.width());
        } else {
            height = kPreviewSide;
            width = int(size.width() * kPreviewSide / size.height());
        }
    }
    const int boxY = std::abs(m_settingsBox->y());
    // Centred in the 370-pixel column left of the browser: a 320 × 240 preview sits at x 25, y
    // 100.
    m_previewImage->setGeometry((kPreviewColumn - width) / 2, (boxY + m_settingsBox->height() - height) / 2, width,
                                height);
}

void PhotoMakerViewCtrl::showPreviewImage(int index)
{
    // An index outside the list clears the label; stopPreview passes -1 for this purpose.
    if (index < 0 || index >= count()) {
        m_previewImage->clear();
        return;
    }
    m_previewImage->setPixmap(QPixmap::fromImage(m_photoDatasource[size_t(index)]->getImage()));
}

void PhotoMakerViewCtrl::startPreview()
{
    // A running preview is left alone. The delay is read only when the timer starts, so a changed
    // setting takes effect after the next stop and start.
    if (m_previewTimer.isActive() || m_photoDatasource.empty()) {
        return;
    }
    showPreviewImage(0);
    m_preViewIndex = 0;
    m_previewTimer.start(int(std::lround(delayTime() * 1000)));
}

void PhotoMakerViewCtrl::previewGif()
{
    if (m_photoDatasource.empty()) {
        return;
    }
    ++m_preViewIndex;
    // The count is read afresh on each tick, so a list that has shrunk is handled here: at index 4
    // with three photos left, the next index 5 wraps to 0.
    if (m_preViewIndex >= count()) {
        m_preViewIndex = 0;
    }
    showPreviewImage(m_preViewIndex);
}

// Leaves the first photo standing as a still picture, or a blank label when the list is empty.
void PhotoMakerViewCtrl::stopPreview()
{
    m_previewTimer.stop();
    showPreviewImage(m_photoDatasource.empty() ? -1 : 0);
}

int PhotoMakerViewCtrl::numberOfItemsInImageBrowser(VazIzuveImageBrowserView* /*browser*/)
{
    return count();
}

// The pointer is borrowed from the list and ends with the photo's removal. A move within the list
// keeps it valid, as only the owning unique_ptr changes place.
const PhotoImageObject* PhotoMakerViewCtrl::imageBrowserItemAtIndex(VazIzuveImageBrowserView* /*browser*/, int index)
{
    return index >= 0 && index < count() ? m_photoDatasource[size_t(index)].get() : nullptr;
}

void PhotoMakerViewCtrl::imageBrowserRemoveItemsAtIndexes(VazIzuveImageBrowserView* /*browser*/,
                                                          const QList<int>& indexes)
{
    QList<int> rows = indexes;
    // Erasing from the highest row down keeps the lower rows valid: rows 1 and 3 of A B C D E
    // remove D, then B, leaving A C E. Duplicates are dropped first, or a repeated row would also
    // erase the photo that slid into its place.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row >= 0 && row < count()) {
            m_photoDatasource.erase(m_photoDatasource.begin() + row);
        }
    }
    // While photos remain, the preview keeps running and wraps by itself.
    if (m_photoDatasource.empty()) {
        updateEmptyState();
        stopPreview();
        if (m_window) {
            m_window->disableCrateBtn();
        }
    }
}

// The destination counts positions in the list before the move. Moving rows 0 and 2 of A B C D to
// 3 takes out C, then A, lowering the destination to 1; inserting into B D there gives B A C D.
bool PhotoMakerViewCtrl::imageBrowserMoveItemsAtIndexes(VazIzuveImageBrowserView* /*browser*/,
                                                        const QList<int>& indexes, int destination)
{
    QList<int> rows = indexes;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::unique_ptr<PhotoImageObject>> moved;
    // Out from the highest index down; each one before the destination moves it down by one.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= count()) {
            continue;
        }
        // Inserting at the front undoes the descending walk, so the moved photos keep their
        // relative order.
        moved.insert(moved.begin(), std::move(m_photoDatasource[size_t(row)]));
        m_photoDatasource.erase(m_photoDatasource.begin() + row);
        if (row < destination) {
            --destination;
        }
    }
    // A destination past the end appends.
    destination = std::clamp(destination, 0, count());
    m_photoDatasource.insert(m_photoDatasource.begin() + destination, std::make_move_iterator(moved.begin()),
                             std::make_move_iterator(moved.end()));
    return true;
}
