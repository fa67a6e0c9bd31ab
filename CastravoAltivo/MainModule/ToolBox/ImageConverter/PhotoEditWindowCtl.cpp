/*
 * Builds the editor window and carries each edit from a control into m_item, then to the output
 * preview. setImageItemCtrl has the source decoded on the pool, and sourceDidLoad fills both
 * previews on the GUI thread and enables the crop pane. The crop can be changed by the overlay or
 * by the size fields, and refreshCrop brings one in line after a change in the other. The widgets
 * take their values from m_item, which may be null, so the edit handlers test it first.
 */
#include "MainModule/ToolBox/ImageConverter/PhotoEditWindowCtl.h"

#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/ToolBox/ImageConverter/FSNumberFormatter.h"
#include "MainModule/ToolBox/ImageConverter/ICThumbnailView.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageEffectView.h"
#include "Platform/MainQueue.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QThreadPool>

#include <algorithm>

namespace {

// Sliders work in thousandths.
constexpr int kSliderScale = 1000;

// The label's palette is copied, changed and set back, because palette() gives read-only access.
QLabel* textLabel(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    label->setPalette(palette);
    return label;
}

MGHoverButton* button(QWidget* parent, const QString& text, const QString& tip, const QRect& geometry)
{
    auto* b = new MGHoverButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setGeometry(geometry);
    return b;
}

QSlider* slider(QWidget* parent, double min, double max, int y)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    // QSlider holds whole numbers, so a range of -1 to 1 becomes -1000 to 1000, and 0 to 4 becomes
    // 0 to 4000.
    s->setRange(static_cast<int>(min * kSliderScale), static_cast<int>(max * kSliderScale));
    s->setGeometry(120, y, 300, 22);
    return s;
}

} // namespace

PhotoEditWindowCtl::PhotoEditWindowCtl(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Image Editor"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // 780 by 590 pixels: two 360-pixel previews at x = 20 and x = 400, with 20 pixels left at each
    // side and between them.
    setFixedSize(2 * kPreviewWidth + 60, kPreviewHeight + 290);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColor::backgroundColor().color());
    setPalette(palette);

    textLabel(this, QStringLiteral("Original Preview"), QRect(20, 10, kPreviewWidth, 20));
    textLabel(this, QStringLiteral("Output Preview"), QRect(40 + kPreviewWidth, 10, kPreviewWidth, 20));
    m_originalPreview = new ICThumbnailView(this);
    m_originalPreview->setGeometry(20, 34, kPreviewWidth, kPreviewHeight);
    m_outputPreview = new ImageEffectView(this);
    m_outputPreview->setGeometry(40 + kPreviewWidth, 34, kPreviewWidth, kPreviewHeight);
    // The overlay is a child over the original preview, placed on the picture once it is shown.
    m_cropView = new CropView(m_originalPreview);
    // The end of a drag comes back to this window through mediaCropViewDragEnd.
    m_cropView->setDelegate(this);
    m_cropView->hide();

    const int tabsTop = 44 + kPreviewHeight;
    m_cropBtn = button(this, QStringLiteral("Crop"), QString(), QRect(20, tabsTop, 90, 28));
    m_effectBtn = button(this, QStringLiteral("Effect"), QString(), QRect(114, tabsTop, 90, 28));
    m_tabBox = new QStackedWidget(this);
    m_tabBox->setGeometry(20, tabsTop + 34, width() - 40, 170);
    // Made without a parent, since addWidget hands both panes to the stack, which then owns them.
    m_cropPane = new QWidget;
    m_effectPane = new QWidget;
    m_tabBox->addWidget(m_cropPane);
    m_tabBox->addWidget(m_effectPane);
    connect(m_cropBtn, &QAbstractButton::clicked, this, [this] { selectBox(m_cropBtn); });
    connect(m_effectBtn, &QAbstractButton::clicked, this, [this] { selectBox(m_effectBtn); });

    // Crop pane.
    textLabel(m_cropPane, QStringLiteral("Original Size:"), QRect(0, 8, 110, 24));
    m_lblOriginalSizeValue = textLabel(m_cropPane, QString(), QRect(116, 8, 140, 24));
    textLabel(m_cropPane, QStringLiteral("Crop Area Size:"), QRect(0, 44, 110, 24));
    m_txtWidth = new QLineEdit(m_cropPane);
    m_txtWidth->setGeometry(116, 44, 70, 24);
    textLabel(m_cropPane, QStringLiteral("×"), QRect(190, 44, 14, 24));
    m_txtHeight = new QLineEdit(m_cropPane);
    m_txtHeight->setGeometry(206, 44, 70, 24);
    // editingFinished comes on Return or loss of focus, so a half-typed size does not move the
    // crop. Each validator is owned by its field.
    for (QLineEdit* field : {m_txtWidth, m_txtHeight}) {
        field->setValidator(new FSNumberFormatter(field));
        connect(field, &QLineEdit::editingFinished, this, [this] { cropFieldsDidEndEditing(); });
    }
    auto* align =
        button(m_cropPane, QStringLiteral("Align Center"), QStringLiteral("Align Center"), QRect(290, 44, 110, 24));
    connect(align, &QAbstractButton::clicked, this, [this] { alignCenter(); });
    textLabel(m_cropPane, QStringLiteral("Rotate:"), QRect(0, 80, 110, 24));
    auto* left = button(m_cropPane, QStringLiteral("⟲"), QStringLiteral("Rotate Left"), QRect(116, 80, 30, 26));
    auto* right = button(m_cropPane, QStringLiteral("⟳"), QStringLiteral("Rotate Right"), QRect(150, 80, 30, 26));
    auto* flipH = button(m_cropPane, QStringLiteral("⇋"), QStringLiteral("Horizontal Clip"), QRect(184, 80, 30, 26));
    auto* flipV = button(m_cropPane, QStringLiteral("⇵"), QStringLiteral("Vertical Clip"), QRect(218, 80, 30, 26));
    connect(left, &QAbstractButton::clicked, this, [this] { rotateLeft(); });
    connect(right, &QAbstractButton::clicked, this, [this] { rotateRight(); });
    connect(flipH, &QAbstractButton::clicked, this, [this] { flipHorizontal(); });
    connect(flipV, &QAbstractButton::clicked, this, [this] { flipVertical(); });
    auto* resetCropBtn = button(m_cropPane, QStringLiteral("Reset"), QString(), QRect(290, 80, 110, 26));
    connect(resetCropBtn, &QAbstractButton::clicked, this, [this] { resetCrop(); });
    m_btnCropApplyToAll = new MGCheckButton(m_cropPane);
    m_btnCropApplyToAll->setTitle(QStringLiteral("Apply to all"));
    m_btnCropApplyToAll->setGeometry(0, 124, 160, 20);
    // Stays hidden until setSupportCropApplyToAll shows it, and a hidden box counts as not ticked.
    m_btnCropApplyToAll->hide();
    // No crop can be typed or reset before the picture is in, because the overlay's limits are set
    // only in sourceDidLoad.
    m_cropPane->setEnabled(false);

    // Effect pane.
    textLabel(m_effectPane, QStringLiteral("Image Effect"), QRect(0, 4, 200, 20));
    textLabel(m_effectPane, QStringLiteral("Brightness:"), QRect(0, 34, 110, 22));
    textLabel(m_effectPane, QStringLiteral("Contrast:"), QRect(0, 66, 110, 22));
    textLabel(m_effectPane, QStringLiteral("Saturation:"), QRect(0, 98, 110, 22));
    m_sldBrightness = slider(m_effectPane, -1, 1, 34);
    m_sldContrast = slider(m_effectPane, 0, 4, 66);
    m_sldSaturation = slider(m_effectPane, 0, 2, 98);
    // The value goes back from thousandths, so 250 stores 0.25. The three sliders work alike, and
    // refreshSliders blocks these signals when it sets them from the item.
    connect(m_sldBrightness, &QSlider::valueChanged, this, [this](int v) {
        if (m_item) {
            m_item->setBrightness(double(v) / kSliderScale);
            editsChanged();
        }
    });
    connect(m_sldContrast, &QSlider::valueChanged, this, [this](int v) {
        if (m_item) {
            m_item->setContrast(double(v) / kSliderScale);
            editsChanged();
        }
    });
    connect(m_sldSaturation, &QSlider::valueChanged, this, [this](int v) {
        if (m_item) {
            m_item->setSaturation(double(v) / kSliderScale);
            editsChanged();
        }
    });
    auto* resetEffectBtn = button(m_effectPane, QStringLiteral("Reset"), QString(), QRect(440, 98, 90, 24));
    connect(resetEffectBtn, &QAbstractButton::clicked, this, [this] { resetEffect(); });
    m_btnEffectApplyToAll = new MGCheckButton(m_effectPane);
    m_btnEffectApplyToAll->setTitle(QStringLiteral("Apply to all"));
    m_btnEffectApplyToAll->setGeometry(0, 134, 160, 20);
    m_btnEffectApplyToAll->hide();
    for (MGCheckButton* box : {m_btnCropApplyToAll, m_btnEffectApplyToAll}) {
        box->setTextColor(ThemeColor::commonTextColor());
    }

    m_btnCancel = button(this, QStringLiteral("Cancel"), QString(), QRect(width() - 220, height() - 44, 96, 30));
    m_btnOk = button(this, QStringLiteral("OK"), QString(), QRect(width() - 116, height() - 44, 96, 30));
    connect(m_btnOk, &QAbstractButton::clicked, this, [this] { done(1); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(0); });
    // Opens on the crop pane; the overlay stays hidden here because m_loaded is still false.
    selectBox(m_cropBtn);
}

// Clears the flag that a decode still running shares with this window, so its late result is
// dropped.
PhotoEditWindowCtl::~PhotoEditWindowCtl()
{
    *m_alive = false;
}

// Switches to another picture and returns before it is decoded; imageDidLoad tells when it is
// ready. With no item, or one that is not valid, it stops early: the crop pane stays disabled and
// no signal comes.
void PhotoEditWindowCtl::setImageItemCtrl(std::shared_ptr<IM_ImageItemCtrl> item)
{
    m_item = std::move(item);
    m_cropPane->setEnabled(false);
    m_loaded = false;
    if (!m_item || !m_item->imageItem() || !m_item->imageItem()->isValid()) {
        return;
    }
    QThreadPool::globalInstance()->start([source = m_item->imageItem(), alive = m_alive, this] {
        const QImage image = source->createNSImage();
        // The flag is a plain bool, so it is read on the GUI thread, the same one that clears it,
        // and not in the pool job.
        MainQueue::async([image, alive, this] {
            if (*alive) {
                sourceDidLoad(image);
            }
        });
    });
}

// Runs once the decode is back. The order counts: the preview needs its image before it can say
// where the picture lies, and the overlay needs that frame and its limits before refreshCrop gives
// it the crop rectangle.
void PhotoEditWindowCtl::sourceDidLoad(const QImage& image)
{
    m_originalPreview->setImage(image);
    const QRectF frame = m_originalPreview->resolvedImageFrame();
    m_cropView->setGeometry(frame.toAlignedRect());
    // The limit is the picture's own pixel size, while the player size below is the overlay's size
    // on screen.
    m_cropView->setMaxSize(QSizeF(m_item->imageItem()->width(), m_item->imageItem()->height()));
    m_cropView->setPlayerSize(QSizeF(m_cropView->size()));
    m_cropView->setCropType(4);
    // The current pane is asked directly, because m_loaded is not yet true and selectBox would
    // hide the overlay.
    m_cropView->setVisible(m_tabBox->currentWidget() == m_cropPane);
    m_outputPreview->setImage(image);
    m_outputPreview->setItemCtrl(m_item);
    m_outputPreview->updatePreview();
    // A picture that could not be decoded leaves the crop pane disabled, yet imageDidLoad is still
    // emitted.
    m_cropPane->setEnabled(!image.isNull());
    refreshCrop(nullptr);
    refreshSliders();
    m_loaded = true;
    emit imageDidLoad();
}

void PhotoEditWindowCtl::setSupportCropApplyToAll(bool support)
{
    m_btnCropApplyToAll->setVisible(support);
}

void PhotoEditWindowCtl::setSupportEffectApplyToAll(bool support)
{
    m_btnEffectApplyToAll->setVisible(support);
}

void PhotoEditWindowCtl::setBeginIndex(int index)
{
    selectBox(index == 1 ? m_effectBtn : m_cropBtn);
}

// OK ends with 1. Cancel, Escape and the close button all end with 0.
int PhotoEditWindowCtl::runModal()
{
    return exec() == 1 ? 1 : 0;
}

// isHidden tells only whether the box itself was hidden, so the answer still holds after the
// dialog has closed or while the other pane is in front. isVisible would be false in both cases.
bool PhotoEditWindowCtl::isCropApplyToAll() const
{
    return !m_btnCropApplyToAll->isHidden() && m_btnCropApplyToAll->state() != 0;
}

bool PhotoEditWindowCtl::isEffectApplyToAll() const
{
    return !m_btnEffectApplyToAll->isHidden() && m_btnEffectApplyToAll->state() != 0;
}

// Treats any sender but the crop button as the effect button.
void PhotoEditWindowCtl::selectBox(MGHoverButton* sender)
{
    const bool crop = sender == m_cropBtn;
    m_tabBox->setCurrentWidget(crop ? m_cropPane : m_effectPane);
    m_cropBtn->setChecked(crop);
    m_effectBtn->setChecked(!crop);
    // The overlay is a child of the original preview and not of the crop pane, so the stack does
    // not hide it and this line must.
    m_cropView->setVisible(crop && m_loaded);
}

// Brings the crop widgets in line with the item. The cause is the part the change came from, which
// is skipped so that its own input is not overwritten; nullptr refreshes both the overlay and the
// fields.
void PhotoEditWindowCtl::refreshCrop(QObject* cause)
{
    if (!m_item) {
        return;
    }
    if (cause != m_cropView) {
        m_cropView->setResultRect(m_item->cropRect());
    }
    if (cause != m_cropPane) {
        const QRectF whole = m_item->orignalRect();
        // Adding a half before the cast rounds to the nearest pixel: 1919.6 shows as 1920, not
        // 1919.
        m_lblOriginalSizeValue->setText(QStringLiteral("%1*%2")
                                            .arg(static_cast<int>(whole.width() + 0.5))
                                            .arg(static_cast<int>(whole.height() + 0.5)));
        m_txtWidth->setText(QString::number(static_cast<int>(m_item->cropRect().width() + 0.5)));
        m_txtHeight->setText(QString::number(static_cast<int>(m_item->cropRect().height() + 0.5)));
    }
}

// Signals are blocked because the handlers would write the cut-off slider value back into the
// item: a brightness of 0.1239 gives position 123, which would be stored as 0.123.
void PhotoEditWindowCtl::refreshSliders()
{
    const QSignalBlocker b(m_sldBrightness);
    const QSignalBlocker c(m_sldContrast);
    const QSignalBlocker s(m_sldSaturation);
    m_sldBrightness->setValue(static_cast<int>(m_item->brightness() * kSliderScale));
    m_sldContrast->setValue(static_cast<int>(m_item->contrast() * kSliderScale));
    m_sldSaturation->setValue(static_cast<int>(m_item->saturation() * kSliderScale));
}

// The last step of an edit, needed because changing the item does not by itself lead to a redraw
// here.
void PhotoEditWindowCtl::editsChanged()
{
    m_outputPreview->updatePreview();
}

void PhotoEditWindowCtl::mediaCropViewDragEnd()
{
    if (!m_item) {
        return;
    }
    // The item must have the new rectangle before the preview is redrawn and the fields are read
    // from it. Naming the overlay as the cause leaves it where the user let go.
    m_item->setCropRect(m_cropView->getResultRect());
    editsChanged();
    refreshCrop(m_cropView);
}

void PhotoEditWindowCtl::rotateLeft()
{
    if (m_item) {
        // True turns left and false turns right. Turns and mirrorings redraw the output preview
        // and leave the overlay and size fields as they are.
        m_item->rotate(true);
        editsChanged();
    }
}

void PhotoEditWindowCtl::rotateRight()
{
    if (m_item) {
        m_item->rotate(false);
        editsChanged();
    }
}

void PhotoEditWindowCtl::flipVertical()
{
    if (m_item) {
        // True mirrors vertically, false horizontally.
        m_item->flip(true);
        editsChanged();
    }
}

void PhotoEditWindowCtl::flipHorizontal()
{
    if (m_item) {
        m_item->flip(false);
        editsChanged();
    }
}

void PhotoEditWindowCtl::resetCrop()
{
    if (m_item) {
        m_item->resetCrop();
        editsChanged();
        // The item chose the rectangle, so the overlay and the fields both have to read it again.
        refreshCrop(nullptr);
    }
}

void PhotoEditWindowCtl::resetEffect()
{
    if (m_item) {
        m_item->resetEffect();
        // The sliders move silently here, so the preview has to be updated by the separate call
        // that follows.
        refreshSliders();
        editsChanged();
    }
}

// Moves the crop to the middle and keeps its size. An 800 by 600 crop in a 1920 by 1080 picture
// gets x = 960 - 400 = 560 and y = 540 - 300 = 240.
void PhotoEditWindowCtl::alignCenter()
{
    if (!m_item) {
        return;
    }
    const QRectF whole = m_item->orignalRect();
    const QRectF c = m_item->cropRect();
    m_item->setCropRect(QRectF(whole.x() + whole.width() / 2 - c.width() / 2,
                               whole.y() + whole.height() / 2 - c.height() / 2, c.width(), c.height()));
    editsChanged();
    refreshCrop(nullptr);
}

// With a 1920 by 1080 limit and an origin of (1500, 100), typing 800 by 1080 gives x = 1120 and y
// = 0, since 1500 + 800 would pass the right edge and the height is full.
QRectF PhotoEditWindowCtl::typedCropRect(const QRectF& current, int width, int height, const QSizeF& min,
                                         const QSizeF& max, bool* widthChanged, bool* heightChanged)
{
    const int maxW = static_cast<int>(max.width());
    const int maxH = static_cast<int>(max.height());
    // The upper limit is applied last, so it wins should the minimum ever be larger than the
    // picture.
    const int w = std::min(std::max(width, static_cast<int>(min.width())), maxW);
    const int h = std::min(std::max(height, static_cast<int>(min.height())), maxH);
    // Either result pointer may be null when the caller does not need to know.
    if (widthChanged) {
        *widthChanged = w != width;
    }
    if (heightChanged) {
        *heightChanged = h != height;
    }
    // A full side can only start at 0, whatever the old origin was.
    double x = w == maxW ? 0 : current.x();
    double y = h == maxH ? 0 : current.y();
    // A size that would reach past the edge from this origin takes the origin back, so the
    // rectangle never holds a band that is not part of the picture.
    x = std::max(0.0, std::min(x, double(maxW - w)));
    // The outer max keeps the origin from going negative.
    y = std::max(0.0, std::min(y, double(maxH - h)));
    return QRectF(x, y, w, h);
}

// Takes both fields together, whichever was edited, and keeps the overlay's present origin where
// it can. Text that does not read as a number counts as 0 and so becomes the minimum side.
void PhotoEditWindowCtl::cropFieldsDidEndEditing()
{
    if (!m_item) {
        return;
    }
    bool widthChanged = false;
    bool heightChanged = false;
    const QRectF rect =
        typedCropRect(m_cropView->getResultRect(), m_txtWidth->text().toDouble(), m_txtHeight->text().toDouble(),
                      m_cropView->minSize(), m_cropView->maxSize(), &widthChanged, &heightChanged);
    // Only a corrected value is written back. setText does not emit editingFinished, so this
    // handler is not entered again.
    if (widthChanged) {
        m_txtWidth->setText(QString::number(static_cast<int>(rect.width())));
    }
    if (heightChanged) {
        m_txtHeight->setText(QString::number(static_cast<int>(rect.height())));
    }
    m_item->setCropRect(rect);
    editsChanged();
    // Naming the pane as the cause moves the overlay but leaves the fields, which were dealt with
    // above.
    refreshCrop(m_cropPane);
}
