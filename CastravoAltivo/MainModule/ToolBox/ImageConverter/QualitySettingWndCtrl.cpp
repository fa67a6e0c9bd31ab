/*
 * Lets the user pick an output size and a quality, all kept in m_metadata. Each edit is brought
 * into range, written to the map and then shown by flush, so the widgets display what was stored
 * rather than what was typed. The source size, m_srcWidth by m_srcHeight, gives the upper limits
 * and the aspect ratio. OK and Cancel only end the run with 1 or 0; the map is already up to date
 * by then.
 */
#include "MainModule/ToolBox/ImageConverter/QualitySettingWndCtrl.h"

#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItem.h"
#include "MainModule/ToolBox/ImageConverter/OnlyNumberFormatter.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

// Changes a copy of the label's palette and sets it back, since palette() is read-only.
QLabel* grayLabel(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::color_B1B1B1().color());
    label->setPalette(palette);
    return label;
}

} // namespace

QualitySettingWndCtrl::QualitySettingWndCtrl(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Quality Setting"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(380, 270);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColor::backgroundColor().color());
    setPalette(palette);

    grayLabel(this, QStringLiteral("Custom size"), QRect(20, 14, 200, 20))->setToolTip(QStringLiteral("Custom size"));
    grayLabel(this, QStringLiteral("Width(px)"), QRect(20, 44, 80, 24));
    m_txtWidth = new QLineEdit(this);
    m_txtWidth->setGeometry(100, 44, 80, 24);
    grayLabel(this, QStringLiteral("Height(px)"), QRect(196, 44, 80, 24));
    m_txtHeight = new QLineEdit(this);
    m_txtHeight->setGeometry(276, 44, 80, 24);
    for (QLineEdit* field : {m_txtWidth, m_txtHeight}) {
        field->setValidator(new OnlyNumberFormatter(field));
        // The field is passed along because one handler serves all three fields and tells them
        // apart by pointer.
        connect(field, &QLineEdit::editingFinished, this, [this, field] { controlTextDidEndEditing(field); });
    }
    m_ckbKeepOriginalSize = new MGCheckButton(this);
    m_ckbKeepOriginalSize->setTitle(QStringLiteral("Keep original size"));
    m_ckbKeepOriginalSize->setToolTip(QStringLiteral("Keep original size"));
    m_ckbKeepOriginalSize->setGeometry(20, 80, 160, 20);
    m_ckbKeepAspectRatio = new MGCheckButton(this);
    m_ckbKeepAspectRatio->setTitle(QStringLiteral("Keep Aspect Radio"));
    m_ckbKeepAspectRatio->setGeometry(196, 80, 160, 20);
    // The box starts from s_keepAspectRatio, and each click on it writes the new choice back
    // there.
    m_ckbKeepAspectRatio->setState(s_keepAspectRatio ? 1 : 0);
    for (MGCheckButton* box : {m_ckbKeepOriginalSize, m_ckbKeepAspectRatio}) {
        box->setTextColor(ThemeColor::color_B1B1B1());
    }
    connect(m_ckbKeepOriginalSize, &QAbstractButton::clicked, this, [this] { clickOriginalSize(); });
    connect(m_ckbKeepAspectRatio, &QAbstractButton::clicked, this, [this] {
        s_keepAspectRatio = m_ckbKeepAspectRatio->state() != 0;
        clickAspectRadio();
    });

    grayLabel(this, QStringLiteral("Resize quality"), QRect(20, 118, 200, 20))
        ->setToolTip(QStringLiteral("Resize quality"));
    grayLabel(this, QStringLiteral("Low"), QRect(20, 148, 40, 20));
    m_sldQuality = new QSlider(Qt::Horizontal, this);
    // Whole percent; the map holds the same quality as a fraction from 0 to 1.
    m_sldQuality->setRange(0, 100);
    m_sldQuality->setGeometry(60, 148, 200, 20);
    grayLabel(this, QStringLiteral("Origin"), QRect(266, 148, 44, 20));
    m_txtQuality = new QLineEdit(this);
    m_txtQuality->setGeometry(312, 146, 44, 24);
    m_txtQuality->setValidator(new OnlyNumberFormatter(m_txtQuality));
    connect(m_sldQuality, &QSlider::valueChanged, this, [this] { sldChanged(); });
    connect(m_txtQuality, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(m_txtQuality); });

    m_btnOK = new MGHoverButton(this);
    m_btnOK->setText(QStringLiteral("Ok"));
    m_btnOK->setGeometry(266, 218, 90, 30);
    m_btnCancel = new MGHoverButton(this);
    m_btnCancel->setText(QStringLiteral("Cancel"));
    m_btnCancel->setGeometry(166, 218, 90, 30);
    connect(m_btnOK, &QAbstractButton::clicked, this, [this] {
        // A field being typed in is committed first.
        for (QLineEdit* field : {m_txtWidth, m_txtHeight, m_txtQuality}) {
            // Clicking a button need not take the focus from a field, so editingFinished may not
            // have come yet and the typed value would be lost.
            if (field->hasFocus()) {
                controlTextDidEndEditing(field);
            }
        }
        done(1);
    });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(0); });
    // Fills the widgets at once, so they are not blank before setMetadata is called.
    flush(nullptr);
}

void QualitySettingWndCtrl::setMetadata(const QVariantMap& metadata)
{
    m_metadata = metadata;
    flush(nullptr);
}

// Sets the box alone; the source size is written to the map by clickOriginalSize.
void QualitySettingWndCtrl::setKeepOriginalSize(bool keep)
{
    m_ckbKeepOriginalSize->setState(keep ? 1 : 0);
}

bool QualitySettingWndCtrl::keepOriginalSize() const
{
    return m_ckbKeepOriginalSize->state() != 0;
}

// Any end other than OK, such as Escape or the close button, gives 0.
int QualitySettingWndCtrl::runModal()
{
    return exec() == 1 ? 1 : 0;
}

// Shows the map in the widgets. The sender is the widget that was edited, and only the slider is
// left out when it is the sender; nullptr refreshes everything.
void QualitySettingWndCtrl::flush(QObject* sender)
{
    // A missing quality counts as 1.0, shown as 100, and a stored value outside 0 to 1 is clamped
    // for display without changing the map.
    const double quality =
        std::clamp(m_metadata.value(kCGImageDestinationLossyCompressionQuality, 1.0).toFloat(), 0.0f, 1.0f);
    // Setting the slider during its own change could pull it back: 0.29 as a float is slightly
    // below 0.29, so the cast would give 28.
    if (sender != m_sldQuality) {
        // Without the block, setting the slider would run sldChanged and write the quality back
        // into the map.
        const QSignalBlocker block(m_sldQuality);
        m_sldQuality->setValue(static_cast<int>(100 * quality));
    }
    // The quality field shows the stored value after its own edit too, so a clamped entry reads true.
    {
        // The added half rounds to the nearest percent, so 28.999999 shows as 29.
        m_txtQuality->setText(QString::number(static_cast<int>(100 * quality + 0.5)));
    }
    // A side missing from the map shows as 0.
    m_txtWidth->setText(QString::number(m_metadata.value(kCGImagePropertyPixelWidth).toInt()));
    m_txtHeight->setText(QString::number(m_metadata.value(kCGImagePropertyPixelHeight).toInt()));
}

void QualitySettingWndCtrl::sldChanged()
{
    m_metadata[kCGImageDestinationLossyCompressionQuality] = m_sldQuality->value() / 100.0;
    // Passing the slider leaves it alone while the quality field follows.
    flush(m_sldQuality);
}

// Commits one field. Empty text or a number too large for an int reads as 0, which gives kMinSide
// for a side and 0 for the quality.
void QualitySettingWndCtrl::controlTextDidEndEditing(QLineEdit* field)
{
    const int value = field->text().trimmed().toInt();
    // Without a source height the ratio falls back to 1, which avoids a division by zero.
    const float ratio = m_srcHeight > 0 ? static_cast<float>(m_srcWidth) / static_cast<float>(m_srcHeight) : 1.0f;
    const bool aspect = m_ckbKeepAspectRatio->state() != 0;
    if (field == m_txtWidth) {
        // A side may grow to one and a half times the source, rounded: 1921 allows 2882.
        const int limit = static_cast<int>(m_srcWidth * 1.5 + 0.5);
        const int width = value < kMinSide ? kMinSide : std::min(value, limit);
        // The height follows the clamped width, not the typed one. With a 4000 by 3000 source,
        // 9000 becomes 6000 and the height 4500. The ratio is 0 when the source width is 0, and
        // must not be divided by.
        if (aspect && ratio > 0) {
            m_metadata[kCGImagePropertyPixelHeight] = static_cast<int>(width / ratio + 0.5f);
        }
        m_metadata[kCGImagePropertyPixelWidth] = width;
    } else if (field == m_txtHeight) {
        const int limit = static_cast<int>(m_srcHeight * 1.5 + 0.5);
        const int height = value < kMinSide ? kMinSide : std::min(value, limit);
        if (aspect) {
            // The same rule the other way: for that source, a height of 1500 gives a width of
            // 2000. Multiplying needs no test for zero.
            m_metadata[kCGImagePropertyPixelWidth] = static_cast<int>(height * ratio + 0.5f);
        }
        m_metadata[kCGImagePropertyPixelHeight] = height;
    } else if (field == m_txtQuality) {
        // 150 is taken as 100 and stored as 1.0.
        m_metadata[kCGImageDestinationLossyCompressionQuality] = std::clamp(value, 0, 100) / 100.0;
    }
    // Rewrites the fields from the map, so a clamped entry and the side derived from it both
    // appear.
    flush(field);
}

// When the box is turned on, the width stays and the height is worked out from it: 2000 with a
// 4000 by 3000 source gives 1500. Turning it off changes no size, and without a source height
// there is no ratio to use.
void QualitySettingWndCtrl::clickAspectRadio()
{
    if (m_ckbKeepAspectRatio->state() == 0 || m_srcHeight <= 0) {
        return;
    }
    const float ratio = static_cast<float>(m_srcWidth) / static_cast<float>(m_srcHeight);
    m_metadata[kCGImagePropertyPixelHeight] = static_cast<int>(m_txtWidth->text().toInt() / ratio + 0.5f);
    flush(nullptr);
}

// Ticking the box puts the source size into the map and the fields. Clearing it leaves the present
// size, as the earlier one is not kept.
void QualitySettingWndCtrl::clickOriginalSize()
{
    if (m_ckbKeepOriginalSize->state() == 0) {
        return;
    }
    m_metadata[kCGImagePropertyPixelWidth] = m_srcWidth;
    m_metadata[kCGImagePropertyPixelHeight] = m_srcHeight;
    flush(nullptr);
}
