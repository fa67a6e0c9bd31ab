/*
 * Builds the hint as a free-standing widget with a picture centred above one line of text. theme
 * sets the picture and the colours, layout derives the positions from the picture's size, and an
 * event filter on the widget repeats layout at each resize.
 */
#include "DataModule/Download/View/IntroduceViewCtrl.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

IntroduceViewCtrl::IntroduceViewCtrl(QObject* parent) : QObject(parent)
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("IntroduceView"));
    m_view->resize(860, 400);
    m_view->setAutoFillBackground(true);
    m_view->installEventFilter(this);
    m_lblTitle = new QLabel(m_view);
    m_img1 = new QLabel(m_view);
    m_img2 = new QLabel(m_view);
    m_img2->setAlignment(Qt::AlignCenter);
    m_lblText1 = new QLabel(m_view);
    m_lblText2 = new QLabel(m_view);
    for (QLabel* label : {m_lblTitle, m_lblText1, m_lblText2}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
    }
    QFont font = m_lblText2->font();
    font.setPointSize(13);
    m_lblText2->setFont(font);
    m_lblText2->setText(
        QCoreApplication::translate("Localizable", "Copy Video URL then click Paste URL button to start downloading"));
    // theme has to come first, because layout reads the size of the picture it sets.
    theme();
    layout();
}

IntroduceViewCtrl::~IntroduceViewCtrl()
{
    // A parent the widget was placed in may already have deleted it; the QPointer is then null and
    // the delete does nothing.
    delete m_view.data();
}

QWidget* IntroduceViewCtrl::view() const
{
    return m_view.data();
}

void IntroduceViewCtrl::theme()
{
    const QImage picture = UIManager::sliceNamedInIllustration(QStringLiteral("illustration-21_"));
    // A picture that can't be found clears the label, and layout then falls back to a fixed size.
    m_img2->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    m_img2->setProperty("slice", QStringLiteral("illustration-21_"));
    QPalette colours = m_lblText2->palette();
    colours.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    m_lblText2->setPalette(colours);
    QPalette background = m_view->palette();
    // The Window colour fills the widget because the constructor turned autoFillBackground on.
    background.setColor(QPalette::Window, ThemeColor::tableViewcommon_Color().color());
    m_view->setPalette(background);
}

void IntroduceViewCtrl::layout()
{
    const int width = m_view->width();
    const int height = m_view->height();
    const QSize picture =
        m_img2->pixmap().isNull() ? QSize(240, 160) : m_img2->pixmap().deviceIndependentSize().toSize();
    // The 40 covers the gap of 16 and the text height of 24. At a height of 400 with the 160 high
    // fallback, top is 100 and the text runs from 276 to 300. A widget too low for both starts at
    // 0.
    const int top = std::max(0, (height - picture.height() - 40) / 2);
    m_img2->setGeometry((width - picture.width()) / 2, top, picture.width(), picture.height());
    m_lblText2->setGeometry(0, top + picture.height() + 16, width, 24);
}

bool IntroduceViewCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.data() && event->type() == QEvent::Resize) {
        layout();
    }
    return QObject::eventFilter(watched, event);
}
