/*
 * Builds the compression settings page and keeps output size, slider, bit rate and resolution in
 * step. A size edit by slider, arrow or text field goes through setFileSizeAndRate, which stores
 * the size and writes the derived rate to m_compressDic; flush then redraws the widgets, leaving
 * alone the one being edited. The media item supplies the bounds for the size, so they are set
 * before a size is chosen. reset starts from the largest size, while rebuildFromDictionary works
 * backwards from a stored rate. The widgets are built on the first call of view().
 */
#include "MainModule/ToolBox/VideoCompress/VCompressSettingViewCtrl.h"

#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaControl/Cell/CellTextField.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/Window/ShowTipMessage.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "Foundation/UIManager/UIStyle.h"
#include "MainModule/ToolBox/VideoCompress/ICompressPreviewer.h"
#include "MainModule/ToolBox/VideoCompress/VCompressSettingViewCtrlDelegate.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/EncodeParamAutomatic.h"
#include "Velmora/FormatItem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

QString smartFit()
{
    return localized("Smart Fit");
}

// Units are decimal: 1 MB is 1,000,000 bytes, both in the size field and in the arrow steps.
constexpr int64_t kKB = 1000;
constexpr int64_t kMB = 1000 * kKB;
constexpr int64_t kGB = 1000 * kMB;

// The compressor's output formats, in the order the pull-down offers them.
const char* const kFormatTitles[] = {"MP4", "AVI", "MKV", "WMV", "MOV", "M4V", "FLV", "WebM"};

QLabel* label(QWidget* parent, const QRect& frame, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* field = new QLabel(parent);
    field->setGeometry(frame);
    field->setAlignment(alignment);
    QFont font = field->font();
    font.setPixelSize(12);
    field->setFont(font);
    return field;
}

void setTextColor(QWidget* widget, const ThemeColor& color)
{
    QPalette palette = widget->palette();
    // Both roles are set because a label draws its text with WindowText and a line edit with Text.
    palette.setColor(QPalette::WindowText, color.color());
    palette.setColor(QPalette::Text, color.color());
    widget->setPalette(palette);
}

} // namespace

VCompressSettingViewCtrl::VCompressSettingViewCtrl(int32_t style, QObject* parent) : QObject(parent), m_style(style) {}

VCompressSettingViewCtrl::~VCompressSettingViewCtrl()
{
    // A view that went into a window belongs to it; one still on its own is ours.
    if (m_view && !m_view->parent()) {
        delete m_view.data();
    }
}

QWidget* VCompressSettingViewCtrl::view()
{
    if (!m_view) {
        loadView();
    }
    return m_view;
}

void VCompressSettingViewCtrl::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("VCompressSettingView"));
    view->resize(kViewWidth, kViewHeight);
    // Set before the controls are filled, because flush returns early while m_loaded is false and
    // there is no view.
    m_view = view;

    // Rows from the top: file size, quality, resolution and bit rate, format and reduction.
    constexpr int titleWidth = 90;
    constexpr int valueX = titleWidth + 6;
    m_lblFileSizeTitle = label(view, QRect(0, 14, titleWidth, 24));
    m_btnDecFileSize = new MGHoverButton(view);
    m_btnDecFileSize->setGeometry(valueX, 18, 16, 16);
    // The tag tells clickChangeFileSize the direction: 1 shrinks the size, 0 grows it.
    m_btnDecFileSize->setProperty("tag", 1);
    m_slider = new QSlider(Qt::Horizontal, view);
    m_slider->setGeometry(valueX + 22, 14, 250, 24);
    // The slider moves in whole percent of the range between smallest and largest size;
    // m_sliderPosition keeps the exact fraction.
    m_slider->setRange(0, 100);
    m_btnIncFileSize = new MGHoverButton(view);
    m_btnIncFileSize->setGeometry(valueX + 278, 18, 16, 16);
    m_btnIncFileSize->setProperty("tag", 0);
    m_sizeFieldBackground = new BackgroundView(view);
    m_sizeFieldBackground->setGeometry(valueX + 304, 14, 74, 24);
    m_sizeField = new QLineEdit(m_sizeFieldBackground);
    m_sizeField->setGeometry(4, 2, 66, 20);
    m_sizeField->setFrame(false);
    m_sizeField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_sizeField->setStyleSheet(QStringLiteral("background: transparent"));
    m_lblUnit = label(view, QRect(valueX + 384, 14, 40, 24));

    m_lblQualityTitle = label(view, QRect(0, 50, titleWidth, 24));
    m_lblQuality = label(view, QRect(valueX, 50, 200, 24));
    m_btnQuestion = new MGHoverButton(view);
    m_btnQuestion->setGeometry(valueX + 304, 52, 20, 20);
    m_btnPreview = new MGHoverButton(view);
    m_btnPreview->setGeometry(valueX + 330, 49, 94, 26);

    m_lblResolutionTitle = label(view, QRect(0, 86, titleWidth, 24));
    m_pdbResolution = new MGPullDownButton(view);
    m_pdbResolution->setGeometry(valueX, 86, 180, 24);
    m_lblBitRateTitle = label(view, QRect(valueX + 200, 86, 70, 24));
    m_lblBitRate = label(view, QRect(valueX + 272, 86, 150, 24));

    m_lblFormatTitle = label(view, QRect(0, 122, titleWidth, 24));
    m_pdbFormat = new MGPullDownButton(view);
    m_pdbFormat->setGeometry(valueX, 122, 180, 24);
    m_lblCompressTitle = label(view, QRect(valueX + 200, 122, 70, 24));
    m_lblPercent = label(view, QRect(valueX + 272, 122, 150, 24));

    m_lblPreviewTip = new QLabel;
    m_lblPreviewTip->setWordWrap(true);
    m_lblPreviewTip->resize(220, 48);
    m_lblPreviewTip->setParent(view);
    m_lblPreviewTip->hide();

    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // valueChanged also fires when flush moves the slider. Without this flag the rounded
        // position would come back as a new size: 49.6 percent would be shown as 50 and then
        // stored as 50.
        if (!m_updatingSlider) {
            slidChangeFileSize(value);
        }
    });
    connect(m_btnIncFileSize, &QAbstractButton::clicked, this, [this] { clickChangeFileSize(m_btnIncFileSize); });
    connect(m_btnDecFileSize, &QAbstractButton::clicked, this, [this] { clickChangeFileSize(m_btnDecFileSize); });
    connect(m_sizeField, &QLineEdit::editingFinished, this, &VCompressSettingViewCtrl::sizeFieldDidEndEditing);
    connect(m_btnQuestion, &QAbstractButton::clicked, this, &VCompressSettingViewCtrl::clickBtnQuestion);
    connect(m_btnPreview, &QAbstractButton::clicked, this, &VCompressSettingViewCtrl::clickPreview);

    // Layout: the output size dialog has no format and no reduction.
    if (m_style == StyleOutputSizeDialog) {
        // The dialog style only hides these widgets. They still exist, so the code that fills them
        // needs no case for the style.
        for (QWidget* hidden : {static_cast<QWidget*>(m_lblFormatTitle), static_cast<QWidget*>(m_pdbFormat),
                                static_cast<QWidget*>(m_lblCompressTitle), static_cast<QWidget*>(m_lblPercent)}) {
            hidden->hide();
        }
    }
    m_sizeFieldBackground->setCornerRadius(2.0);
    m_sizeFieldBackground->setBoundsToMask(15);
    m_sizeFieldBackground->setBackgroundColor(ThemeColor::textfieldBGColor());

    // The format menu must exist before reset or rebuildFromDictionary runs, since initFormatPDB
    // searches its items for the source's extension.
    setupFormatPDB();
    // Parameters given before the view was built are waiting in m_compressDic and win over the
    // defaults.
    if (!m_compressDic.isEmpty()) {
        rebuildFromDictionary(nullptr);
    } else {
        reset(nullptr);
    }

    // Theme.
    // The image, and the alternate image while pressed or hovered.
    UIManager::setupHoverButtonTheme(
        m_btnQuestion, QStringLiteral("VCompress1"),
        UIStyle::styleWithSliceNames({QStringLiteral("x5207x56fe-1-14"), QStringLiteral("x5207x56fe-1-16"),
                                      QStringLiteral("x5207x56fe-1-16"), QStringLiteral("x5207x56fe-1-14")}));
    UIManager::setupHoverButtonTheme(
        m_btnIncFileSize, QStringLiteral("MainSlice"),
        UIStyle::styleWithSliceNames({QStringLiteral("IncArrow_Btn_Normal_"), QStringLiteral("IncArrow_Btn_Hover_"),
                                      QStringLiteral("IncArrow_Btn_Down_"), QStringLiteral("IncArrow_Btn_Disabled_")}));
    UIManager::setupHoverButtonTheme(
        m_btnDecFileSize, QStringLiteral("MainSlice"),
        UIStyle::styleWithSliceNames({QStringLiteral("RedArrow_Btn_Normal_"), QStringLiteral("RedArrow_Btn_Hover_"),
                                      QStringLiteral("RedArrow_Btn_Down_"), QStringLiteral("RedArrow_Btn_Disabled_")}));
    m_btnPreview->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
    // This gives every label the common colour, so the special colours of the per-cent and tip
    // labels must be set after it.
    for (QLabel* field : view->findChildren<QLabel*>()) {
        setTextColor(field, ThemeColor::color_B1B1B1());
    }
    for (MGPullDownButton* button : {m_pdbResolution, m_pdbFormat}) {
        button->setTitleColor(ThemeColor::color_B1B1B1());
    }
    setTextColor(m_lblPercent, ThemeColor::orangeTextColor());
    setTextColor(m_sizeField, ThemeColor::commonTextColor());
    setTextColor(m_lblPreviewTip, ThemeColor::textFieldColor());

    // Texts.
    m_lblFileSizeTitle->setText(localized("File size:"));
    m_lblFileSizeTitle->setToolTip(localized("File size:"));
    m_lblQualityTitle->setText(localized("Quality:"));
    m_lblResolutionTitle->setText(localized("Resolution:"));
    m_lblBitRateTitle->setText(localized("BitRate:"));
    m_lblFormatTitle->setText(localized("Format:"));
    m_lblCompressTitle->setText(localized("Compress:"));
    m_lblPreviewTip->setText(localized("Compress 20s of the video to check out the quality of the output file."));
    m_btnPreview->setText(localized("Preview"));
    // The preview needs the player window; without one the button does nothing useful.
    m_btnPreview->setEnabled(ICompressPreviewer::shared() != nullptr);
    // Set last: until here setMediaItem and setCompressParam only store what they get, and the
    // calls above put it on the page.
    m_loaded = true;
}

void VCompressSettingViewCtrl::setMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    m_mediaItem = item;
    if (m_loaded) {
        // A new item starts again at its own largest size, because the old size and bounds belong
        // to the previous item.
        resetAll();
    }
}

void VCompressSettingViewCtrl::setCompressParam(const QVariantMap& param)
{
    m_compressDic = param;
    // The map replaces the old one in every case, but an empty map or a missing item leaves the
    // widgets as they are.
    if (m_mediaItem && m_loaded && !param.isEmpty()) {
        rebuildFromDictionary(nullptr);
    }
}

QVariantMap VCompressSettingViewCtrl::compressParam() const
{
    // The resolution menu has the last word on width and height. The keys are written from its
    // selected title just before the map is handed out, which is why this const method still
    // changes m_compressDic.
    syncResolutionKeys();
    return m_compressDic;
}

int32_t VCompressSettingViewCtrl::selectedFormatID() const
{
    // The format number was attached to the menu item by setupFormatPDB; -1 means that nothing is
    // selected or that the item carries no number.
    const auto selected = m_pdbFormat ? m_pdbFormat->selectedItem() : nullptr;
    if (!selected) {
        return -1;
    }
    bool ok = false;
    const int32_t id = selected->representedObject().toInt(&ok);
    return ok ? id : -1;
}

void VCompressSettingViewCtrl::resetAll()
{
    reset(nullptr);
}

void VCompressSettingViewCtrl::resetNewFormat()
{
    // Naming the format button as sender keeps the chosen format. Otherwise initFormatPDB would
    // select an entry by the source's extension again.
    reset(m_pdbFormat);
}

void VCompressSettingViewCtrl::commitEditing()
{
    // Only text changed by the user is read back. The field shows one decimal, so parsing
    // untouched text would lose precision: 1,234,567 bytes appear as 1.2 MB and would return as
    // 1,200,000.
    if (m_sizeField && m_sizeField->isModified()) {
        sizeFieldDidEndEditing();
    }
}

void VCompressSettingViewCtrl::setBounds(int64_t largest, int64_t smallest)
{
    m_maxSize = largest;
    // Equal or crossed bounds leave no range: everything stands at the largest size.
    m_minSize = smallest >= largest ? largest : smallest;
}

// Needs a media item, which the callers check first. The size is stored unclamped, so callers must
// keep it between m_minSize and m_maxSize.
void VCompressSettingViewCtrl::setFileSizeAndRate(int64_t size)
{
    m_fileSize = size;
    const int32_t rate = MediaItemExtended::estimatedBitRateWithFileSize(*m_mediaItem, size);
    // A size the audio alone fills gives no rate of its own: the lowest rate the encoder takes.
    m_compressDic.insert(kVCompressBitRateKey, std::max(rate, MediaItemExtended::kMinimumCompressBitRateKbps));
}

void VCompressSettingViewCtrl::reset(QObject* sender)
{
    if (!m_mediaItem) {
        return;
    }
    // The smallest size is asked for with height 0 here, whatever height m_compressDic holds;
    // rebuildFromDictionary passes the stored height.
    setBounds(MediaItemExtended::maximumCompressionSize(*m_mediaItem),
              MediaItemExtended::minimumCompressionSizeWithVideoHeight(*m_mediaItem, 0));
    setFileSizeAndRate(m_maxSize);
    if (sender != m_pdbResolution) {
        initResolutionPDB();
    }
    if (sender != m_pdbFormat) {
        // This can run the format action and so reach the delegate, which is why size and rate are
        // set beforehand. If the delegate answers with resetNewFormat, the sender check skips this
        // branch and the calls do not loop.
        initFormatPDB();
    }
    flush(nullptr);
}

void VCompressSettingViewCtrl::rebuildFromDictionary(QObject* sender)
{
    if (!m_mediaItem) {
        return;
    }
    // Missing keys read as 0, so a map without a height asks for the smallest size in the same way
    // as reset.
    const int32_t rate = m_compressDic.value(kVCompressBitRateKey, 0).toInt();
    const int32_t height = m_compressDic.value(kVCompressHeightKey, 0).toInt();
    setBounds(MediaItemExtended::maximumCompressionSize(*m_mediaItem),
              MediaItemExtended::minimumCompressionSizeWithVideoHeight(*m_mediaItem, height));
    // The stored rate is in kbps and is multiplied by 1000 in 64 bits, then capped. A rate of
    // 3,000,000 gives 3,000,000,000, above the 32-bit limit of 2,147,483,647, and is passed as
    // that limit.
    const int64_t estimate = MediaItemExtended::estimatedFileSizeWithBitRate(
        *m_mediaItem, int32_t(std::min<int64_t>(rate * 1000LL, INT32_MAX)));
    // Only the size is brought into the bounds here; the rate in the map stays as it was given.
    m_fileSize = std::min(std::max(estimate, m_minSize), m_maxSize);
    // When the user has just picked a resolution, refilling that menu would put its default entry
    // back.
    if (sender != m_pdbResolution) {
        initResolutionPDB();
    }
    if (sender != m_pdbFormat && sender != m_pdbResolution) {
        initFormatPDB();
    }
    flush(nullptr);
}

// The sender is the widget the user is working with, and its own content is not overwritten. Null
// redraws everything.
void VCompressSettingViewCtrl::flush(QObject* sender)
{
    if (!m_loaded && !m_view) {
        return;
    }
    const int32_t rate = m_compressDic.value(kVCompressBitRateKey, 0).toInt();
    const int32_t width = m_compressDic.value(kVCompressWidthKey, 0).toInt();
    const int32_t height = m_compressDic.value(kVCompressHeightKey, 0).toInt();
    // Without a range the division below would be by zero, so the slider stands at 100 and is
    // disabled.
    const bool hasRange = m_maxSize > m_minSize;
    if (sender != m_slider) {
        // With bounds of 10 MB and 60 MB, a size of 35 MB gives 25 * 100 / 50 = 50.
        m_sliderPosition = hasRange ? double(m_fileSize - m_minSize) * 100.0 / double(m_maxSize - m_minSize) : 100.0;
        m_updatingSlider = true;
        m_slider->setValue(int(std::lround(m_sliderPosition)));
        m_updatingSlider = false;
    }
    m_slider->setEnabled(hasRange);
    // While the user's own text is being taken over, both the text and its unit stay, so the
    // number keeps its meaning.
    if (sender != m_sizeField) {
        FileSizeUnit unit = UnitMB;
        const double value = convertSizeToDouble(m_fileSize, &unit);
        m_sizeField->setText(QString::asprintf("%.1f", value));
        m_sizeField->setModified(false);
        m_lblUnit->setText(unitToString(unit));
    }
    // Under Smart Fit the map has no width or height, so the menu's selection is left alone.
    if (sender != m_pdbResolution && width > 0 && height > 0) {
        m_pdbResolution->selectItemWithTitle(QStringLiteral("%1*%2").arg(width).arg(height));
    }
    m_lblBitRate->setText(QStringLiteral("%1kbps").arg(rate));
    // This uses the exact position and not the rounded slider value, so close to a third the two
    // can name different qualities.
    m_lblQuality->setText(qualityLocalizeString(m_sliderPosition / 100.0));
    const int32_t percent = compressPercent();
    m_lblPercent->setText(percent < 1 ? QStringLiteral("0%") : QStringLiteral("-%1%").arg(percent));
}

int32_t VCompressSettingViewCtrl::compressPercent() const
{
    if (m_maxSize < 1) {
        return 0;
    }
    // The fraction is cut off, not rounded: 35 MB out of 60 MB is a reduction of 41.67 percent and
    // gives 41.
    return int32_t(std::fabs(double(m_fileSize - m_maxSize) * 100.0 / double(m_maxSize)));
}

double VCompressSettingViewCtrl::convertSizeToDouble(int64_t size, FileSizeUnit* unit)
{
    FileSizeUnit chosen = UnitMB;
    double value = 0.0;
    // Sizes below one byte come out as 0.0 MB.
    if (size >= 1) {
        const double g = double(size) / double(kGB);
        const double m = double(size) / double(kMB);
        // A unit starts at exactly 1.0: 1,000,000 bytes are 1.0 MB, while 999,999 bytes are
        // 999.999 KB.
        if (g >= 1.0) {
            chosen = UnitGB;
            value = g;
        } else if (m >= 1.0) {
            value = m;
        } else {
            chosen = UnitKB;
            value = double(size) / double(kKB);
        }
    }
    if (unit) {
        *unit = chosen;
    }
    return value;
}

int64_t VCompressSettingViewCtrl::convertSizeFromDouble(double value, int32_t unit)
{
    double bytes = 0.0;
    switch (unit) {
    case UnitKB:
        bytes = value * double(kKB);
        break;
    case UnitMB:
        bytes = value * double(kMB);
        break;
    case UnitGB:
        bytes = value * double(kGB);
        break;
    default:
        return 0;
    }
    // A typed "inf" or "nan" parses as a double, and converting such a value to an integer is
    // undefined in C++, so it counts as 0.
    if (!std::isfinite(bytes)) {
        return 0;
    }
    // The limits lie just inside the 64-bit range of about 9.22e18; a larger double could not be
    // converted. Fractions of a byte are cut off.
    return int64_t(std::trunc(std::clamp(bytes, -9.2e18, 9.2e18)));
}

QString VCompressSettingViewCtrl::unitToString(int32_t unit)
{
    switch (unit) {
    case UnitKB:
        return localized("KB");
    case UnitGB:
        return localized("GB");
    default:
        return localized("MB");
    }
}

VCompressSettingViewCtrl::FileSizeUnit VCompressSettingViewCtrl::unitFromString(const QString& text)
{
    // The comparison uses translated words because the unit label holds the output of
    // unitToString. Any other text counts as MB.
    if (text == localized("GB")) {
        return UnitGB;
    }
    if (text == localized("KB")) {
        return UnitKB;
    }
    return UnitMB;
}

QString VCompressSettingViewCtrl::qualityLocalizeString(double x)
{
    // The range is split into thirds: slider position 33 is low, 34 to 66 is medium and 67 upwards
    // is high.
    if (x < 1.0 / 3.0) {
        return localized("Low Quality");
    }
    if (x < 2.0 / 3.0) {
        return localized("Medium Quality");
    }
    return localized("High Quality");
}

QString VCompressSettingViewCtrl::qualityString() const
{
    // This takes the slider's whole-percent value and returns the names untranslated, unlike the
    // label text. Without a slider the value is 0, which gives "Low Quality".
    const double x = (m_slider ? m_slider->value() : 0) / 100.0;
    if (x < 1.0 / 3.0) {
        return QStringLiteral("Low Quality");
    }
    return x < 2.0 / 3.0 ? QStringLiteral("Medium Quality") : QStringLiteral("High Quality");
}

void VCompressSettingViewCtrl::slidChangeFileSize(double position)
{
    if (!m_mediaItem) {
        return;
    }
    m_sliderPosition = position;
    // The reverse of the sum in flush: with bounds of 10 MB and 60 MB, position 50 gives 25 MB +
    // 10 MB = 35 MB.
    setFileSizeAndRate(int64_t(double(m_maxSize - m_minSize) * position / 100.0) + m_minSize);
    // With the slider as sender, flush keeps the position the user chose instead of computing it
    // again from the size.
    flush(m_slider);
}

int64_t VCompressSettingViewCtrl::steppedFileSize(int64_t size, bool increase, int64_t smallest, int64_t largest)
{
    FileSizeUnit unit = UnitMB;
    convertSizeToDouble(size, &unit);
    // The step follows the unit the size is shown in: 100 MB for gigabytes, 1 MB for megabytes and
    // 1 KB for kilobytes.
    int64_t step = unit == UnitGB ? kGB / 10 : unit == UnitMB ? kMB : kKB;
    // Going down from below 2 KB, a full step would take half the size or more, so it shrinks to
    // 100 bytes: 1500 becomes 1400. Going up still adds 1 KB.
    if (unit == UnitKB && !increase && size < 2 * kKB) {
        step = 100;
    }
    if (increase) {
        return std::min(size + step, largest);
    }
    const int64_t d = size - step;
    // For 1.05 GB the normal step would reach 950 MB. Starting from 1 GB with a 1 MB step gives
    // 999 MB instead, so no sizes are skipped.
    if (unit == UnitGB && d < kGB) {
        // Crossing into megabytes lands on whole megabytes below 1 GB.
        size = kGB;
        step = kMB;
    } else if (unit == UnitMB && d <= kMB - 1) {
        size = kMB;
        step = kKB;
    }
    const int64_t decrement = unit == UnitKB && d < kKB ? 100 : step;
    return std::max(size - decrement, smallest);
}

void VCompressSettingViewCtrl::clickChangeFileSize(MGHoverButton* sender)
{
    if (!m_mediaItem || !sender) {
        return;
    }
    const bool increase = sender->property("tag").toInt() == 0;
    const int64_t next = steppedFileSize(m_fileSize, increase, m_minSize, m_maxSize);
    // At a bound the step changes nothing, so the rate and the widgets need no update.
    if (next == m_fileSize) {
        return;
    }
    setFileSizeAndRate(next);
    // An arrow is none of the widgets flush leaves out, so slider, size field and resolution are
    // all refreshed.
    flush(sender);
}

void VCompressSettingViewCtrl::sizeFieldDidEndEditing()
{
    if (!m_mediaItem || !m_sizeField) {
        return;
    }
    // Text that is no number reads as 0, which the clamp below turns into the smallest size.
    const double value = m_sizeField->text().trimmed().toDouble();
    // The number is taken in the unit shown beside the field: "2" next to GB means 2,000,000,000
    // bytes.
    const int64_t typed = convertSizeFromDouble(value, unitFromString(m_lblUnit->text()));
    const int64_t size = std::max(std::min(typed, m_maxSize), m_minSize);
    setFileSizeAndRate(size);
    // A size outside the range is shown as the one taken.
    flush(size == typed ? static_cast<QObject*>(m_sizeField) : nullptr);
    // When flush has skipped the field, its modified mark is still set; left there, commitEditing
    // would take the same text a second time.
    m_sizeField->setModified(false);
}

void VCompressSettingViewCtrl::setPopUpButtonParam(MGPullDownButton* button, const QStringList& titles,
                                                   const QString& typeWord, const QString& suffix,
                                                   const std::function<void(CMMenuItem*)>& action)
{
    // An empty list leaves the button's present menu and selection untouched.
    if (!button || titles.isEmpty()) {
        return;
    }
    auto menu = button->cmmenu();
    if (!menu) {
        menu = std::make_shared<CMMenu>();
        button->setCmmenu(menu);
    }
    menu->removeAllItems();
    // The separator is added only once another entry follows Smart Fit, so a list with that entry
    // alone has no line at its end. "Smart Fit" and "1920*1080" make three menu items.
    bool afterSmartFit = false;
    for (const QString& title : titles) {
        if (title == smartFit()) {
            menu->addItem(CMMenuItem::menuItemWithTitle(title, action, typeWord));
            afterSmartFit = true;
            continue;
        }
        if (afterSmartFit) {
            menu->addItem(CMMenuItem::separatorItem());
            afterSmartFit = false;
        }
        const QString shown = suffix.isEmpty() ? title : title + suffix;
        menu->addItem(CMMenuItem::menuItemWithTitle(shown, action, typeWord));
    }
    // The first entry is only a starting selection; callers that know a better one select it
    // afterwards.
    button->selectItemAtIndex(0);
}

void VCompressSettingViewCtrl::initResolutionPDB()
{
    if (!m_mediaItem || !m_pdbResolution) {
        return;
    }
    const auto format = MediaItemExtended::formatItem(*m_mediaItem);
    if (!format) {
        return;
    }
    tagEncodeParamEx defaults{};
    format->getDefaultSettings(&defaults);
    QStringList titles = format->getSettingsListsWithEncoderParam(&defaults).resolution;
    // The catalogue writes the automatic entry untranslated.
    for (QString& title : titles) {
        // The entry must equal smartFit() in the user's language, because the menu builder and
        // applyResolutionTitle recognise it by that text.
        if (title == QLatin1String("Smart Fit")) {
            title = smartFit();
        }
    }
    setPopUpButtonParam(m_pdbResolution, titles, QStringLiteral("Resolution"), QString(),
                        [this](CMMenuItem* sender) { selectResolution(sender); });
    // The preset decides the first selection: its automatic size picks Smart Fit, a fixed one
    // picks the "width*height" title, the form flush also searches for.
    if (IsAutomaticOfEncParam(&defaults, kEncAutoSize)) {
        m_pdbResolution->selectItemWithTitle(smartFit());
    } else {
        m_pdbResolution->selectItemWithTitle(
            QStringLiteral("%1*%2").arg(defaults.video.width).arg(defaults.video.height));
    }
}

void VCompressSettingViewCtrl::applyResolutionTitle(const QString& title) const
{
    const QStringList parts = title.split(QLatin1Char('*'));
    // "1280*720" stores width 1280 and height 720. Smart Fit, an empty title or another form
    // removes both keys, so that a previous fixed size does not linger in the map.
    if (!title.isEmpty() && title != smartFit() && parts.size() == 2) {
        m_compressDic.insert(kVCompressWidthKey, parts[0].trimmed().toInt());
        m_compressDic.insert(kVCompressHeightKey, parts[1].trimmed().toInt());
    } else {
        m_compressDic.remove(kVCompressWidthKey);
        m_compressDic.remove(kVCompressHeightKey);
    }
}

void VCompressSettingViewCtrl::syncResolutionKeys() const
{
    // Without the menu there is no selection to read, and the map keeps the keys it was given.
    if (m_pdbResolution) {
        applyResolutionTitle(m_pdbResolution->titleOfSelectedItem());
    }
}

void VCompressSettingViewCtrl::selectResolution(CMMenuItem* sender)
{
    // A null sender is handled like Smart Fit: the empty title clears width and height.
    applyResolutionTitle(sender ? sender->title() : QString());
    // The height affects the smallest size, so the bounds are computed anew. The rate is kept and
    // the size follows from it; with this sender neither menu is refilled.
    rebuildFromDictionary(m_pdbResolution);
}

void VCompressSettingViewCtrl::setupFormatPDB()
{
    auto menu = std::make_shared<CMMenu>();
    EncFormatMgr* formats = EncFormatMgr::sharedManager();
    QStringList titles;
    for (const char* title : kFormatTitles) {
        // Only titles the catalogue knows are offered. With no catalogue the list stays empty and
        // setPopUpButtonParam does nothing.
        if (formats && formats->formatItemForTitle(QString::fromLatin1(title))) {
            titles.append(QString::fromLatin1(title));
        }
    }
    setPopUpButtonParam(m_pdbFormat, titles, QStringLiteral("Format"), QString(),
                        [this](CMMenuItem* sender) { selectFormate(sender); });
    if (const auto built = m_pdbFormat->cmmenu()) {
        for (const auto& item : built->itemArray()) {
            // The number lets selectedFormatID and initFormatPDB identify the format without its
            // title. The titles passed the same lookup above, so it finds a format again here.
            item->setRepresentedObject(formats->formatItemForTitle(item->title())->iD());
        }
    }
    m_pdbFormat->selectItemAtIndex(0);
}

void VCompressSettingViewCtrl::initFormatPDB()
{
    if (!m_mediaItem || !m_pdbFormat) {
        return;
    }
    const QString ext = QFileInfo(m_mediaItem->mediaPath()).suffix();
    // A path with no extension, or one of a single character, says too little about the format, so
    // the first entry is taken.
    if (ext.size() < 2) {
        m_pdbFormat->selectItemAtIndex(0);
        return;
    }
    const auto menu = m_pdbFormat->cmmenu();
    EncFormatMgr* formats = EncFormatMgr::sharedManager();
    if (menu && formats) {
        for (const auto& item : menu->itemArray()) {
            const auto format = formats->formatItemForID(item->representedObject().toInt());
            // Case-sensitive on purpose: the catalogue's extensions are lower case.
            if (format && format->formatExt().contains(ext)) {
                // Performing the action, not just selecting the item, lets selectFormate tell the
                // delegate about the format found.
                menu->performActionForItem(item);
                return;
            }
        }
    }
    // Reached when no format in the menu has the source's extension.
    m_pdbFormat->selectItemAtIndex(0);
}

void VCompressSettingViewCtrl::selectFormate(CMMenuItem* /*sender*/)
{
    if (m_delegate) {
        // The delegate receives the controller and not the item; it can read the choice through
        // selectedFormatID.
        m_delegate->formatDidChange(this);
    }
}

void VCompressSettingViewCtrl::clickBtnQuestion()
{
    m_lblPreviewTip->setText(localized("Compress 20s of the video to check out the quality of the output file."));
    ShowTipMessage::share().showTipWithView(m_lblPreviewTip, m_btnQuestion);
}

void VCompressSettingViewCtrl::clickPreview()
{
    ICompressPreviewer* previewer = ICompressPreviewer::shared();
    if (!previewer || !m_mediaItem) {
        return;
    }
    if (m_delegate) {
        // The delegate hears of the click before a size still being typed is committed, so it may
        // see the earlier size.
        m_delegate->didClickPreview(this);
    }
    // Text still in the size field must be taken over first, or the preview would be made with the
    // previous size and rate.
    commitEditing();
    QWidget* window = m_view ? m_view->window() : nullptr;
    if (window) {
        // The preview call blocks until its window closes, so this window is hidden for that time
        // and brought back to the front afterwards.
        window->hide();
    }
    previewer->previewCompressItem(m_mediaItem, compressParam());
    if (window) {
        window->show();
        window->raise();
    }
}
