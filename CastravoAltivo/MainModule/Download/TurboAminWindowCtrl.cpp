/*
 * Runs a modal window that plays a numbered picture sequence once and offers a button to turn the
 * fast mode on. The type selects the title and the picture set, and together with the download
 * flag it decides the layout. showTurboWindow() rewinds the sequence, starts the timer and blocks
 * in the dialog's loop, which also delivers the ticks that draw the frames. The timer stops at the
 * last frame, on the button, on closing or on destruction, and the button makes the answer 1.
 */
#include "MainModule/Download/TurboAminWindowCtrl.h"

#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"
#include "Foundation/UIManager/UIManager.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

constexpr int kWidth = 526;
constexpr int kConvertHeight = 430;
constexpr int kDownloadHeight = 279;
constexpr int kMargin = 20;
constexpr int kAnimationHeight = 180;

QString rectText(const QRect& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

TurboAminWindowCtrl::TurboAminWindowCtrl(QObject* parent) : QObject(parent)
{
    m_window = new ModalRunDialog(0);
    ModalRunDialog* window = m_window.data();
    window->setUpSmallWindow(QStringLiteral("TurboAminWindow"), localized("Turbo mode"),
                             QSize(kWidth, kDownloadHeight));
    // The lambda holds a bare pointer to this object, which stays valid because the destructor
    // deletes the window too.
    window->shouldClose = [this] { return windowShouldClose(); };

    m_aminImageView = new QLabel(window);
    m_aminImageView->setAlignment(Qt::AlignCenter);

    m_lblTip = new QLabel(tipText(), window);
    m_lblTip->setWordWrap(true);
    m_lblTip->setTextFormat(Qt::PlainText);
    m_lblTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    WidgetThemeColors::setTextColor(m_lblTip, ThemeColor::color_B1B1B1());

    m_btnHelper = new MGHoverButton(window);
    m_btnHelper->setDrawMode(0);
    m_btnHelper->setImageName(QStringLiteral("MainSlice"));
    m_btnHelper->setNormalSliceName(QStringLiteral("Slice-Question"));
    m_btnHelper->setHoverSliceName(QStringLiteral("Slice-QuestionAlt"));
    m_btnHelper->setDownSliceName(QStringLiteral("Slice-QuestionAlt"));
    m_btnHelper->setToolTip(localized("Help"));
    connect(m_btnHelper, &QAbstractButton::clicked, this, &TurboAminWindowCtrl::clickHelper);

    m_turnonBtn = new MGHoverButton(window);
    m_turnonBtn->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
    m_turnonBtn->setText(localized("Turn on"));
    connect(m_turnonBtn, &QAbstractButton::clicked, this, &TurboAminWindowCtrl::clickTurbo);

    m_connectTimer = new QTimer(this);
    m_connectTimer->setInterval(kFrameIntervalMs);
    // Qt's default coarse timers may be off by about 5 percent, which could make the animation
    // uneven.
    m_connectTimer->setTimerType(Qt::PreciseTimer);
    connect(m_connectTimer, &QTimer::timeout, this, &TurboAminWindowCtrl::updateConnectingImage);

    // Has to come after the widgets are created, since it ends in layoutForType(), which moves and
    // shows them.
    setAminType(0);
}

TurboAminWindowCtrl::~TurboAminWindowCtrl()
{
    // A tick draws into the label, which belongs to the window, so the timer stops before the
    // window is deleted.
    stopTimer();
    delete m_window.data();
}

QString TurboAminWindowCtrl::tipText()
{
    // One arg() call with three strings fills all the places in a single pass, so a "%1" inside a
    // translation would not be replaced by the next text.
    return QStringLiteral("%1\n\n%2\n\n%3")
        .arg(localized("High Speed Conversion is a technology that was developed to allow you to make the "
                       "conversion of video files between formats at high speeds without losing quality.To be "
                       "able to activate and use High Speed Conversion, the formats have to be supported by our "
                       "software."),
             localized("Supported Input format: H.264 codec format of MKV, AVI, MPG, TS, TRP, MP4, M4V, M2TS, MTS, "
                       "MOV, FLV."),
             localized("Supported output formats: MKV, AVI, MP4, M4V, MOV."));
}

void TurboAminWindowCtrl::setAminType(int32_t type)
{
    m_aminType = type;
    if (type == 1) {
        m_window->setWindowTitle(localized("High Speed Conversion"));
        m_imageIndex = 5;
        m_imageCount = 68;
    } else {
        m_window->setWindowTitle(localized("Turbo mode"));
        m_imageIndex = kFirstFrame;
        m_imageCount = kLastFrame;
    }
    layoutForType();
}

void TurboAminWindowCtrl::setDisplayForDownload()
{
    // setAminType() reads this flag again through layoutForType(), so the two setters can be
    // called in either order.
    m_downloadLayout = true;
    layoutForType();
}

void TurboAminWindowCtrl::layoutForType()
{
    // The long text belongs only to type 1 outside the download layout. That case alone gets the
    // tall window of 430; the others use 279.
    const bool showTip = m_aminType == 1 && !m_downloadLayout;
    m_lblTip->setVisible(showTip);
    m_btnHelper->setVisible(!m_downloadLayout);
    const int height = m_downloadLayout ? kDownloadHeight : (showTip ? kConvertHeight : kDownloadHeight);
    m_window->setFixedSize(kWidth, height);
    m_aminImageView->setGeometry(kMargin, 16, kWidth - 2 * kMargin, kAnimationHeight);
    // The tip starts at 16 + 180 + 10 = 206. At height 430 it gets 430 - 206 - 66 = 158 and ends
    // at 364, above the button at 380. The lower bound of 0 keeps the height from going negative
    // if the constants change.
    m_lblTip->setGeometry(kMargin, 16 + kAnimationHeight + 10, kWidth - 2 * kMargin,
                          std::max(0, height - (16 + kAnimationHeight + 10) - 66));
    m_turnonBtn->setGeometry(kWidth - kMargin - 110, height - kMargin - 30, 110, 30);
    m_btnHelper->setGeometry(kMargin, height - kMargin - 25, 22, 22);
}

QString TurboAminWindowCtrl::frameSliceName(int32_t index) const
{
    // Pads to two digits to match the slice names: index 7 gives "convert-speedx20up-07_" for type
    // 1 and "download-speedx20up-07_" for other types.
    const QString number = QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0'));
    return (m_aminType == 1 ? QStringLiteral("convert-speedx20up-%1_") : QStringLiteral("download-speedx20up-%1_"))
        .arg(number);
}

int32_t TurboAminWindowCtrl::showTurboWindow(const QRect& parentFrame)
{
    // Rewinds whatever index setAminType() or an earlier run left, so each showing plays from the
    // first frame.
    m_imageIndex = kFirstFrame;
    m_shownFrame.clear();
    // Has to start before exec(), which does not return until the window ends.
    m_connectTimer->start();
    IM_Logger::share().logInfo("showTurboWindow:%s  %s", qUtf8Printable(rectText(parentFrame)),
                               qUtf8Printable(rectText(m_window->frameGeometry())));
    // Centred over the rectangle; the zero rectangle centres it on the screen.
    WindowCommon::moveWindowToCenter(m_window, parentFrame);
    m_window->raise();
    return int32_t(m_window->exec());
}

void TurboAminWindowCtrl::updateConnectingImage()
{
    // Reached one tick after the last frame was handled. The index goes back into range and the
    // last picture stays on screen, as the sequence does not loop.
    if (m_imageIndex > kLastFrame) {
        m_imageIndex = kLastFrame;
        stopTimer();
        return;
    }
    const QString name = frameSliceName(m_imageIndex);
    const QImage frame = m_aminType == 1 ? UIManager::sliceNamedInSpeedUpAnimation(name)
                                         : UIManager::sliceNamedInTurboModeAnimation(name);
    // If a picture cannot be loaded, the previous one stays and m_shownFrame keeps naming it,
    // while the index still moves on so the sequence can end.
    if (!frame.isNull()) {
        m_aminImageView->setPixmap(QPixmap::fromImage(frame));
        m_shownFrame = name;
    }
    ++m_imageIndex;
}

void TurboAminWindowCtrl::stopTimer()
{
    if (m_connectTimer) {
        m_connectTimer->stop();
    }
}

void TurboAminWindowCtrl::clickTurbo()
{
    stopTimer();
    m_window->done(1);
    m_window->hide();
}

void TurboAminWindowCtrl::clickHelper()
{
    CommonFunUI::openMainBundleURLForKey(kInfoPlistTurboHelperURL);
}

bool TurboAminWindowCtrl::windowShouldClose()
{
    // Closing is always allowed; the hook exists so that no frames are drawn after the window
    // goes.
    stopTimer();
    return true;
}
