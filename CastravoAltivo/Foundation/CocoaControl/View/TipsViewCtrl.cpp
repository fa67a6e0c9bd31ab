/*
 * Wraps one word-wrapping label in a small widget and sizes it to its text. showTransientAbove
 * goes through setTips first, then turns the view into a pop-up and places it.
 */
#include "Foundation/CocoaControl/View/TipsViewCtrl.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Wider tips wrap.
constexpr int kMaximumTipsWidth = 320;

} // namespace

TipsViewCtrl::TipsViewCtrl(QObject* parent) : QObject(parent)
{
    m_view = new QWidget;
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(4, 4, 4, 4);
    m_lblTips = new QLabel(m_view);
    m_lblTips->setObjectName(QStringLiteral("_lblTips"));
    m_lblTips->setWordWrap(true);
    m_lblTips->setTextFormat(Qt::PlainText);
    layout->addWidget(m_lblTips);
}

TipsViewCtrl::~TipsViewCtrl()
{
    // A view with a parent is deleted by that parent; deleting it here as well would free it
    // twice.
    if (m_view && !m_view->parent()) {
        delete m_view.data();
    }
}

void TipsViewCtrl::setTips(const QString& text)
{
    m_lblTips->setText(text);
    const QSizeF size = tipsSize();
    m_lblTips->setFixedSize(qCeil(size.width()), qCeil(size.height()));
}

QSizeF TipsViewCtrl::tipsSize() const
{
    const QFontMetricsF metrics(m_lblTips->font());
    // The huge height leaves only the width as a limit: long text wraps at 320, short text reports
    // its own narrower width.
    return metrics.boundingRect(QRectF(0, 0, kMaximumTipsWidth, 1e6), Qt::TextWordWrap, m_lblTips->text()).size();
}

void TipsViewCtrl::showTransientAbove(QWidget* sender, const QString& text)
{
    setTips(text);
    m_view->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    const QSizeF size = tipsSize();
    // The 8 covers the layout's 4-point margins on both sides. The resize must precede the move,
    // which uses the view's height to put its bottom edge on the sender's top.
    m_view->resize(int(size.width()) + 8, int(size.height()) + 8);
    if (sender) {
        m_view->move(sender->mapToGlobal(QPoint(0, -m_view->height())));
    }
    m_view->show();
}
