/*
 * Builds the rows of one stream panel and reads them back as text. A subclass hands its stream
 * kind and row labels to the constructor, which creates a name and a value widget per label at the
 * same index of two lists. Values then arrive through setValue by that index, and getStreamInfo
 * reads the widgets themselves, so it gives what is on show at that moment.
 */
#include "BasicModule/MediaInformation/StreamInfoViewCtrl.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"

#include "Basterra/IM_Logger.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

// Row i starts at 40 + 26 * i: five rows start at 40, 66, 92, 118 and 144, and the last ends at
// 164.
constexpr int kFirstPairY = 40;
constexpr int kPairStep = 26;

QLabel* text(QWidget* parent, const QRect& frame, bool bold)
{
    auto* label = new QLabel(parent);
    label->setGeometry(frame);
    QFont font = FontExtension::systemFontOfSize(12);
    font.setBold(bold);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    WidgetThemeColors::setTextColor(label, ThemeColor::commonTextColor());
    return label;
}

} // namespace

StreamInfoViewCtrl::StreamInfoViewCtrl(const char* kind, const QList<const char*>& labels)
    : m_kind(kind), m_view(std::make_unique<QWidget>())
{
    m_splitLine1 = new BackgroundView(m_view.get());
    m_splitLine1->setBackgroundColor(ThemeColor::splitterLineColor());
    m_streamLabel = text(m_view.get(), QRect(20, 12, 300, 20), true);
    for (int i = 0; i < labels.size(); ++i) {
        QLabel* name = text(m_view.get(), QRect(40, kFirstPairY + i * kPairStep, 110, 20), false);
        name->setText(QCoreApplication::translate("MediaInformation", labels.at(i)));
        QLabel* shown = text(m_view.get(), QRect(160, kFirstPairY + i * kPairStep, 280, 20), false);
        m_labels.append(name);
        m_values.append(shown);
    }
}

StreamInfoViewCtrl::~StreamInfoViewCtrl() = default;

void StreamInfoViewCtrl::setFrame(const QRect& frame)
{
    // Only widths follow the frame. For a width of 500 the separator is 460 wide and a value,
    // starting at x 160, gets 320.
    m_view->setGeometry(frame);
    m_splitLine1->setGeometry(20, 0, frame.width() - 40, 1);
    for (QLabel* shown : m_values) {
        shown->resize(frame.width() - shown->x() - 20, shown->height());
    }
}

void StreamInfoViewCtrl::setStreamInfoIndex(int index)
{
    m_streamLabel->setText(
        QStringLiteral("%1#%2").arg(QCoreApplication::translate("MediaInformation", m_kind)).arg(index + 1));
}

void StreamInfoViewCtrl::setValue(int pair, const QString& text)
{
    // An index outside the rows yields a null pointer from value(), so the call does nothing.
    if (QLabel* shown = m_values.value(pair)) {
        shown->setText(text);
    }
}

QString StreamInfoViewCtrl::getStreamInfo() const
{
    QString info = m_streamLabel->text() + QLatin1Char('\n');
    for (int i = 0; i < m_labels.size(); ++i) {
        // Both texts go in with one arg call, so a "%2" inside a label is not taken for the second
        // place.
        info += QStringLiteral("%1 %2\n").arg(m_labels.at(i)->text(), m_values.at(i)->text());
    }
    IM_Logger::share().logDebug("%s streamInfo:%s", __func__, qUtf8Printable(info));
    return info;
}
