/*
 * Builds, fills, places and shows one reusable message window, reached through g_warningbox.
 * qv_show_warningbox drives it: it makes the box if there is none, settles its parent and window
 * flags, and passes the record to setParameter. SetWindowLocate must come after that, since the
 * texts can change the width it centres by. Keys, a link set to close the box and, if the record
 * asks, loss of activation hide the window, and the object stays for the next call.
 */
#include "Foundation/CocoaControl/Window/QVWarningBox.h"

#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Window/QVTextFieldURL.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

QPointer<QVWarningBox> g_warningbox;

namespace {

// The box as built: a 48-point icon column, then the text column.
constexpr int kWindowWidth = 420;
constexpr int kWindowHeight = 160;
constexpr int kTextLeft = 88;
constexpr int kTextWidth = 300;

void deleteWarningBox()
{
    // The box may already have gone with its parent, and the routine is registered again for each
    // box made; deleting null does nothing in either case.
    delete g_warningbox.data();
}

} // namespace

QVWarningBox::QVWarningBox(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("QVWarningBox"));
    resize(kWindowWidth, kWindowHeight);
    m_icon = new QLabel(this);
    m_icon->setGeometry(20, 20, 48, 48);
    m_header = new QLabel(this);
    m_header->setFont(headerFont());
    m_textA = new QLabel(this);
    m_textB = new QLabel(this);
    m_textC = new QVTextFieldURL(this);
    for (QLabel* label : {static_cast<QLabel*>(m_textA), m_textB, static_cast<QLabel*>(m_textC)}) {
        label->setFont(textFont());
    }
    layoutTexts();
    // The constructor registers the box itself, which is why qv_show_warningbox can ignore the
    // result of new.
    g_warningbox = this;
    // Read after layoutTexts has given the labels their geometry: 300 for the text and 420 for the
    // window. setParameter measures every later record against these two, not against the current
    // width.
    m_defaultTextWidth = float(m_textA->width());
    m_defaultWindowWidth = float(width());
    setupTheme();
    setupTitleBar();
}

QVWarningBox::~QVWarningBox() = default;

QFont QVWarningBox::textFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(13);
    return font;
}

QFont QVWarningBox::headerFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(15);
    font.setBold(true);
    return font;
}

void QVWarningBox::layoutTexts()
{
    // The 120 outside the text column stays fixed, so a window 500 wide gets a column of 380.
    const int textWidth = width() - (kWindowWidth - kTextWidth);
    m_header->setGeometry(kTextLeft, 20, textWidth, 24);
    m_textA->setGeometry(kTextLeft, 56, textWidth, 20);
    m_textB->setGeometry(kTextLeft, 84, textWidth, 20);
    m_textC->setGeometry(kTextLeft, 112, textWidth, 20);
}

void QVWarningBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutTexts();
}

void QVWarningBox::setupTheme()
{
    // Besides the constructor, setParameter calls this for a record with an address, to bring back
    // the link colour that a record without one has cleared.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor().color());
    setPalette(palette);
    setAutoFillBackground(true);
    for (QLabel* label : {m_header, m_textA, m_textB}) {
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, ThemeColor::color_B1B1B1().color());
        label->setPalette(text);
    }
    QPalette link = m_textC->palette();
    link.setColor(QPalette::WindowText, ThemeColor::controlTextHighlightColor().color());
    m_textC->setPalette(link);
    m_icon->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-1239_"))));
}

void QVWarningBox::setupTitleBar()
{
    WindowCommon::miniButtonHidden(this, true);
    WindowCommon::zoomButtonHidden(this, true);
    WindowCommon::closeButtonHidden(this, true);
}

float QVWarningBox::windowWidthForTexts(const WarningBoxParameter& parameter, float defaultTextWidth,
                                        float defaultWindowWidth)
{
    const QFontMetricsF header(headerFont());
    const QFontMetricsF text(textFont());
    const qreal widest =
        std::max({header.horizontalAdvance(parameter.str_header), text.horizontalAdvance(parameter.str_text_a),
                  text.horizontalAdvance(parameter.str_text_b), text.horizontalAdvance(parameter.str_text_c)});
    // The window grows by just what the texts lack: with defaults of 300 and 420, a widest text of
    // 350 gives 470, while one of 300 or less gives 420.
    if (widest > defaultTextWidth) {
        return float(widest) + (defaultWindowWidth - defaultTextWidth);
    }
    return defaultWindowWidth;
}

void QVWarningBox::setParameter(const WarningBoxParameter& parameter)
{
    m_parameter = parameter;
    // Mouse releases use the link label's own address and close flag, while the Space key uses
    // m_parameter, so both have to come from the same record.
    m_textC->setParameter(parameter);
    m_header->setText(parameter.str_header);
    m_textA->setText(parameter.str_text_a);
    m_textB->setText(parameter.str_text_b);
    m_textC->setText(parameter.str_text_c);
    QFont font = textFont();
    font.setUnderline(!parameter.str_url_c.isEmpty());
    m_textC->setFont(font);
    // The box is reused, so a record without an address must undo the colour and the hand cursor
    // left by an earlier link.
    if (parameter.str_url_c.isEmpty()) {
        m_textC->setPalette(QPalette());
        m_textC->setCursor(Qt::ArrowCursor);
    } else {
        setupTheme();
        m_textC->setCursor(Qt::PointingHandCursor);
    }
    // Rounded up so that the column is not a fraction too narrow for its text; the height stays as
    // it is.
    resize(qCeil(windowWidthForTexts(parameter, m_defaultTextWidth, m_defaultWindowWidth)), height());
}

void QVWarningBox::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (visible) {
        raise();
        activateWindow();
    }
}

void QVWarningBox::keyPressEvent(QKeyEvent* event)
{
    // Every key stops here, including those the switch does not handle.
    event->accept();
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Clear:
        if (isVisible()) {
            setVisible(false);
        }
        break;
    case Qt::Key_Space:
        if (isVisible() && !m_parameter.str_url_c.isEmpty()) {
            CommonFunUI::openURL(m_parameter.str_url_c);
            if (m_parameter.bClickURLtoClose) {
                setVisible(false);
            }
        }
        break;
    default:
        break;
    }
}

void QVWarningBox::windowDidResignKey()
{
    if (m_parameter.bResignClose && isVisible()) {
        setVisible(false);
    }
}

void QVWarningBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // This event comes on gaining activation as well as on losing it; only the loss counts.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        windowDidResignKey();
    }
}

void SetWindowLocate(QWidget* window, QWidget* parent, float x, float y)
{
    if (!window) {
        return;
    }
    QRect area;
    if (parent) {
        area = parent->window()->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->geometry();
    }
    const QSize size = window->frameGeometry().size();
    // y counts from the bottom edge; Qt's screen coordinates run downward.
    qreal left = area.x() + x * area.width() - size.width() / 2.0;
    // On a screen of 1000 by 800 at the origin, a box of 420 by 160 with x 0.5 and y 0.75 gets
    // left 290 and top 120.
    qreal top = area.y() + (1 - y) * area.height() - size.height() / 2.0;
    if (!parent) {
        // The order of these limits matters for a window larger than the screen: across, the left
        // edge is applied last and wins; down, the bottom edge does.
        if (left + size.width() > area.x() + area.width()) {
            left = area.x() + area.width() - size.width();
        }
        left = std::max<qreal>(left, area.x());
        if (top < area.y()) {
            top = area.y();
        }
        top = std::min<qreal>(top, area.y() + area.height() - size.height());
    }
    window->move(qRound(left), qRound(top));
}

int32_t qv_show_warningbox(const WarningBoxParameter* parameter)
{
    if (!parameter) {
        return -1;
    }
    // Also true again after the box was destroyed along with its parent, in which case a new one
    // is built.
    if (!g_warningbox) {
        new QVWarningBox;
        qAddPostRoutine(deleteWarningBox);
    }
    QVWarningBox* box = g_warningbox;
    if (box->isVisible()) {
        box->setVisible(false);
    }
    // One level above the parent: a window kept above it; without one, above every window.
    QWidget* parent = parameter->ParentWin ? parameter->ParentWin->window() : nullptr;
    Qt::WindowFlags flags = Qt::Dialog;
    if (!parent) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    // The box must have the on-top flag exactly when it has no parent. A newly built box has
    // neither, so a first call without a parent comes through here too. Changing the parent and
    // flags can rebuild the native window, so the title bar buttons are hidden again.
    if (box->parentWidget() != parent || bool(box->windowFlags() & Qt::WindowStaysOnTopHint) != !parent) {
        box->setParent(parent, flags);
        box->setupTitleBar();
    }
    box->setParameter(*parameter);
    box->setWindowTitle(parameter->str_title);
    SetWindowLocate(box, parent, parameter->position_x, parameter->position_y);
    box->setVisible(true);
    return 0;
}
