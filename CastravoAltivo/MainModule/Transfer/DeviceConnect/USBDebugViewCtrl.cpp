/*
 * Shows the steps for turning on USB debugging, with one tab of step cards for each range of
 * Android versions. Buttons, tabs and step texts are tied together by numbers: a button's tag
 * picks the tab, and a field's tag picks its text in stepText. The constructor builds all the tabs
 * at once, and a click then only moves the mark and switches the tab. On a theme change the labels
 * and the link are recoloured, while the version buttons are just repainted.
 */
#include "MainModule/Transfer/DeviceConnect/USBDebugViewCtrl.h"

#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "MainModule/Transfer/DeviceConnect/ConnectPageStyle.h"
#include "Platform/NotificationCenter.h"

#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QWidget>

using namespace ConnectPageStyle;

namespace {

// A version button: its title over a 90 x 2 bar, in the common text colour, or the accent colour
// while it is marked on.
class GuideTabButton : public QAbstractButton {
public:
    GuideTabButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
    {
        setText(title);
        // Being checkable only stores the mark that paintEvent reads; clickVersionButton keeps it
        // to one button at a time.
        setCheckable(true);
        QFont font = this->font();
        font.setPointSize(12);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor colour = isChecked() ? ThemeColor::color_7B4DBC().color() : ThemeColor::commonTextColor().color();
        painter.setPen(colour);
        // The text leaves the bottom 4 pixels free for the bar. On a 100 x 30 button the bar runs
        // from x 5 to 95 in the last 2 rows.
        painter.drawText(QRect(0, 0, width(), height() - 4), Qt::AlignCenter, text());
        painter.fillRect(QRect((width() - 90) / 2, height() - 2, 90, 2), colour);
    }
};

} // namespace

USBDebugViewCtrl::USBDebugViewCtrl(QObject* parent) : QObject(parent)
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("USBDebugView"));
    m_view->resize(kWidth, kHeight);
    m_title = makeLabel(m_view, ConnectPageStyle::tr("Follow the steps to enable USB Debugging:"), 14, true,
                        QRect(40, 16, 720, 24));
    m_step1 = makeLabel(
        m_view,
        ConnectPageStyle::tr("1. Check Android version in your device (Setting > About device > Android version)"), 12,
        false, QRect(40, 46, 720, 20));
    m_step2 = makeLabel(m_view, ConnectPageStyle::tr("2. Open USB Debugging"), 12, false, QRect(40, 70, 720, 20));
    // This order must match the order in which the tabs are added below, since the button at
    // position i opens the tab at position i.
    const char* const titles[] = {"For 6.0+", "For 4.2~5.1", "For 3.0~4.1", "For 2.0~2.3"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new GuideTabButton(ConnectPageStyle::tr(titles[i]), m_view);
        button->setProperty("tag", i + 1);
        button->setGeometry(40 + i * 110, 100, 100, 30);
        connect(button, &QAbstractButton::clicked, this, [this, button] { clickVersionButton(button); });
        m_buttons << button;
    }
    // setChecked does not emit clicked, so no tab is selected here; the mark fits because the
    // stack starts on its first tab.
    m_buttons.first()->setChecked(true);
    m_tabs = new QStackedWidget(m_view);
    m_tabs->setGeometry(40, 140, 720, 280);
    // The lists hold stepText tags in reading order. The last one, 5, 7, 8, 6, reads "Settings",
    // "Applications", "Development", "USB Debugging".
    m_tabs->addWidget(makeTab({0, 1, 2, 3, 4}));
    m_tabs->addWidget(makeTab({0, 2, 3, 4}));
    m_tabs->addWidget(makeTab({5, 8, 6}));
    m_tabs->addWidget(makeTab({5, 7, 8, 6}));
    m_link = new QVUrlLabel(m_view);
    QFont linkFont = m_link->font();
    linkFont.setPointSize(13);
    m_link->setFont(linkFont);
    m_link->setGeometry(40, 430, 720, 22);
    // The name is put in after translation, so a translation may place the %@ wherever its grammar
    // needs it.
    m_link->setStringValue(
        ConnectPageStyle::tr("What to do if my device can't be connected with %@?")
            .replace(QLatin1String("%@"), CommonFunUI::bundleForKey(QStringLiteral("CFBundleName")).toString()));
    m_link->setUrl(CommonFunUI::mainBundleInfoForKey(QStringLiteral("UnConnectFAQURL")).toString());
    m_link->setClickURLAction(this, [](QObject*) {});
    theme();
    // The handler captures a raw this, so it must be removed in the destructor before the view
    // goes.
    NotificationCenter::defaultCenter().addObserver(this, kAppThemeDidChange, [this](const Notification&) {
        QMetaObject::invokeMethod(this, [this] { theme(); });
    });
}

USBDebugViewCtrl::~USBDebugViewCtrl()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    delete m_view.data();
}

QString USBDebugViewCtrl::stepText(int tag)
{
    switch (tag) {
    case 0:
        return ConnectPageStyle::tr("Enter \"Settings\">\"About Device\"");
    case 1:
        return ConnectPageStyle::tr("Click the \"Software info\" option");
    case 2:
        return ConnectPageStyle::tr("Tap  \"Build Number\" 7 times in \nrapid succession > \"Back\"");
    case 3:
        return ConnectPageStyle::tr("\"Developer Options\"");
    case 4:
        return ConnectPageStyle::tr("Turn on \"Developer Options\" > \"USB \nDebugging\"");
    case 5:
        return ConnectPageStyle::tr("Enter \"Settings\"");
    case 6:
        return ConnectPageStyle::tr("\"USB Debugging\"");
    case 7:
        return ConnectPageStyle::tr("\"Applications\"");
    case 8:
        return ConnectPageStyle::tr("\"Development\"");
    default:
        // The null text tells makeTab to leave the field as it is.
        return QString();
    }
}

QWidget* USBDebugViewCtrl::makeTab(const QList<int>& tags)
{
    // Made without a parent: the constructor hands each tab to the stack, which then owns it.
    auto* tab = new QWidget;
    int x = 0;
    int number = 1;
    for (const int tag : tags) {
        // A numbered step card: its number keeps its short text, its field takes the step text.
        auto* numberLabel = makeLabel(tab, QString::number(number++), 20, true, QRect(x, 10, 30, 30));
        numberLabel->setObjectName(QStringLiteral("stepNumber"));
        auto* field = makeLabel(tab, QStringLiteral("Step of the guide"), 12, false, QRect(x, 50, 136, 110));
        field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        field->setProperty("tag", tag);
        field->setObjectName(QStringLiteral("stepText"));
        // Cards are 136 wide with a gap of 8. Five of them end at 4 * 144 + 136 = 712, just inside
        // the 720 of the tab area, so a sixth would be cut off.
        x += 144;
    }
    for (QLabel* field : tab->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Number labels have no tag, and a missing property reads as 0, which is a real step; the
        // length test is what keeps their numbers. The placeholder text has 17 characters and
        // passes the minimum of 11, so shortening it below that would leave the steps unfilled.
        if (field->text().size() >= kStepTextMinLength) {
            const QString text = stepText(field->property("tag").toInt());
            if (!text.isNull()) {
                field->setText(text);
            }
        }
    }
    return tab;
}

void USBDebugViewCtrl::selectTab(int index)
{
    // QStackedWidget ignores an index it has no page for, so the current tab then stays.
    m_tabs->setCurrentIndex(index);
}

int USBDebugViewCtrl::currentTab() const
{
    return m_tabs->currentIndex();
}

void USBDebugViewCtrl::clickVersionButton(QAbstractButton* button)
{
    if (!button) {
        return;
    }
    for (QAbstractButton* other : m_buttons) {
        // Qt toggles a checkable button before it emits clicked, so a second click on the marked
        // button has just unmarked it; this sets the mark again.
        other->setChecked(other == button);
    }
    // Tags start at 1 and tabs at 0: the button with tag 3 opens tab 2.
    selectTab(button->property("tag").toInt() - 1);
}

void USBDebugViewCtrl::theme()
{
    for (QLabel* label : {m_title, m_step1, m_step2}) {
        setTextColor(label, ThemeColor::commonTextColor());
    }
    // Goes through the hidden tabs too, so switching tabs later needs no recolouring.
    for (int i = 0; i < m_tabs->count(); ++i) {
        for (QLabel* label : m_tabs->widget(i)->findChildren<QLabel*>()) {
            setTextColor(label, ThemeColor::commonTextColor());
        }
    }
    m_link->setNormalForegroundColor(ThemeColor::orangeTextColor());
    m_link->resetAttributedString();
    // The buttons look up their colour while painting, so a repaint is enough.
    for (QAbstractButton* button : m_buttons) {
        button->update();
    }
}
