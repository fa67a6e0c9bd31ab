/*
 * Runs a feedback window with four pages: write, sending, failed and succeeded. clickSubmit checks
 * the form, copies it into a request and starts a FeedBackSendWorker; the worker's queued signals
 * come back to sendSuccess or sendFailedWithError, which turn the page, and workerEnded frees the
 * worker. A cancelled worker is merely asked to stop, so m_workers can hold several while
 * m_messageSendingThread points to the current one. The newest work folder is kept so that the
 * failed page can show its archive. A host, if given, can supply widgets, colours and product
 * texts; Qt's own serve otherwise.
 */
#include "FeedBack.h"

#include "BordedScrollView.h"
#include "FeedBackCollector.h"
#include "TellwickHost.h"
#include "TellwickLog.h"
#include "TextFieldInsertionCell.h"
#include "TextViewWithPlaceHolder.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr int kWindowWidth = 560;
constexpr int kWindowHeight = 440;
constexpr char kContext[] = "FeedBackWinCtrl";
// Not a real address: setupFailedText writes it as the link's target and textFieldOpenURL compares
// with it to recognise a click on that link.
constexpr char kLogFilesURL[] = "log_files";
// How long the window's going waits for a send under way.
constexpr int kDestructionWaitMs = 3000;
constexpr char kSendFailedKey[] = "SendFailedTip";

// English texts of the keys that are not English themselves.
QString englishDefault(const QString& key)
{
    if (key == QLatin1String("EmailPlaceHolder")) {
        return QStringLiteral("Your e-mail address");
    }
    if (key == QLatin1String("DescriptionPlaceHolder")) {
        return QStringLiteral("Please tell us what went wrong in %1 and what you did before. Your description helps "
                              "us make %2 better.");
    }
    if (key == QLatin1String("Attachment Usage tip")) {
        return QStringLiteral("The logs and the screenshot are used only to find the problem.");
    }
    if (key == QLatin1String(kSendFailedKey)) {
        return QStringLiteral("Sorry, the message could not be sent. Please send the log file to %1 by hand.");
    }
    return key;
}

// QCoreApplication::translate answers the key itself when no translation is loaded, and that is
// the sign to take the English default. Placeholders such as %1 are still in the answer; the
// caller fills them.
QString twText(const char* key)
{
    const QString translated = QCoreApplication::translate(kContext, key);
    return translated == QLatin1String(key) ? englishDefault(translated) : translated;
}

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// Sets both text roles because labels paint with WindowText and edit fields with Text. An invalid
// background, the default, leaves the background as it was, so a label lets the pane show through.
void setColors(QWidget* widget, const QColor& text, const QColor& background = QColor())
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    if (background.isValid()) {
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::Base, background);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, const QRect& geometry, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    return label;
}

QImage imageWithName(const QString& name)
{
    return QImage(QStringLiteral(":/tellwick/%1.png").arg(name));
}

void startAnimation(QWidget* indicator)
{
    if (auto* animating = dynamic_cast<ITWAnimating*>(indicator)) {
        animating->startAnimation();
    } else if (auto* bar = qobject_cast<QProgressBar*>(indicator)) {
        // A range of 0 to 0 puts a QProgressBar into its busy state, which shows movement without
        // a known total.
        bar->setRange(0, 0);
    }
}

void stopAnimation(QWidget* indicator)
{
    if (auto* animating = dynamic_cast<ITWAnimating*>(indicator)) {
        animating->stopAnimation();
    } else if (auto* bar = qobject_cast<QProgressBar*>(indicator)) {
        // A real range ends the busy state, and value 0 leaves the bar empty.
        bar->setRange(0, 1);
        bar->setValue(0);
    }
}

// A host's check button may report states other than 0 and 1, so callers compare with 1 instead of
// testing for non-zero.
int checkState(QAbstractButton* button)
{
    if (auto* check = dynamic_cast<ITWCheckButton*>(button)) {
        return check->state();
    }
    return button->isChecked() ? 1 : 0;
}

void setCheckState(QAbstractButton* button, int state)
{
    if (auto* check = dynamic_cast<ITWCheckButton*>(button)) {
        check->setState(state);
    } else {
        // A plain button has two states: 1 checks it and every other value clears it.
        button->setChecked(state == 1);
    }
}

} // namespace

FeedBack::FeedBack(TellwickHost* host, QObject* parent)
    : QObject(parent), m_host(host), m_config(TellwickConfig::load()),
      m_crashFolders(FeedBackCollector::defaultCrashFolders())
{
    // Registers the images compiled into the library. Has to run before buildWindow, which loads
    // the two result icons from them.
    Q_INIT_RESOURCE(Tellwick);
    buildWindow();
}

FeedBack::~FeedBack()
{
    // A send in progress finishes its SMTP exchange; nothing of it is reported any more.
    for (FeedBackSendWorker* worker : std::as_const(m_workers)) {
        // Cuts every connection to this object, workerEnded included, so the loop below is what
        // disposes of the workers.
        worker->disconnect(this);
        worker->requestInterruption();
    }
    // Closing waits a little for a send under way, never for a whole SMTP exchange (each attempt
    // has its own time-out): a worker still busy then ends on its own and goes once it has.
    const QDeadlineTimer deadline(kDestructionWaitMs);
    // One deadline serves all the workers together: if the first takes 2000 ms to end, the next
    // has 1000 ms left, and the total stays near 3000 ms however many there are.
    for (FeedBackSendWorker* worker : std::as_const(m_workers)) {
        if (worker->wait(deadline)) {
            // Removed after the thread has ended, since the folder belongs to its send.
            QDir(worker->workFolder()).removeRecursively();
            delete worker;
            continue;
        }
        qCWarning(lcTellwick, "A feedback send still runs as the window goes; it is left to end on its own");
        const QString folder = worker->workFolder();
        // The folder name is captured by value and no receiver is named, because this object may
        // be gone when the worker finishes.
        QObject::connect(worker, &QThread::finished, [folder] { QDir(folder).removeRecursively(); });
        QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    }
    if (!m_latestFolder.isEmpty()) {
        QDir(m_latestFolder).removeRecursively();
    }
    delete m_window;
}

// The host's value wins if it is valid, even when it is an empty string. Without one, the display
// name and the version come from the Qt application, and any other key, PID and CFBundleName among
// them, gives the application name.
QString FeedBack::infoValue(const QString& key) const
{
    if (m_host) {
        const QVariant value = m_host->infoValue(key);
        if (value.isValid()) {
            return value.toString();
        }
    }
    if (key == QLatin1String("CFBundleDisplayName")) {
        const QString display = QGuiApplication::applicationDisplayName();
        return display.isEmpty() ? QCoreApplication::applicationName() : display;
    }
    if (key == QLatin1String("CFBundleShortVersionString")) {
        return QCoreApplication::applicationVersion();
    }
    return QCoreApplication::applicationName();
}

// An invalid colour is how a missing host or an unknown name shows itself; both lead to the
// fallback.
QColor FeedBack::themeColorFromString(const QString& name, const QColor& fallback) const
{
    const QColor color = m_host ? m_host->themeColor(name) : QColor();
    return color.isValid() ? color : fallback;
}

// Reads the palette of m_content, so that widget has to exist before the first call.
QColor FeedBack::linkColor() const
{
    return themeColorFromString(QStringLiteral("color_7B4DBC"), m_content->palette().color(QPalette::Link));
}

QAbstractButton* FeedBack::makeCheckBox(QWidget* parent, const QString& title)
{
    QAbstractButton* button = m_host ? m_host->createCheckButton(parent) : nullptr;
    // A host may decline by answering null, so the plain check box covers that case as well as the
    // missing host.
    if (!button) {
        button = new QCheckBox(parent);
    }
    if (auto* check = dynamic_cast<ITWCheckButton*>(button)) {
        check->setTitle(title);
    } else {
        button->setText(title);
    }
    return button;
}

QAbstractButton* FeedBack::setupButton(QWidget* parent, const QString& title, const QRect& geometry)
{
    QAbstractButton* button = m_host ? m_host->createPushButton(parent) : nullptr;
    if (!button) {
        button = new QPushButton(parent);
    }
    button->setText(title);
    button->setGeometry(geometry);
    // Only a button that has display presets takes the pane button's preset.
    if (auto* presets = dynamic_cast<ITWButtonDisplayType*>(button)) {
        presets->setButtonDisplayType(3);
    }
    return button;
}

// Builds the panes first, then the window round them, then the texts and colours that need both.
// m_content comes before all else, because the stack is its child and linkColor reads its palette.
void FeedBack::buildWindow()
{
    m_content = new QWidget;
    m_content->setFixedSize(kWindowWidth, kWindowHeight);
    m_stateTabView = new QStackedWidget(m_content);
    m_stateTabView->setGeometry(0, 0, kWindowWidth, kWindowHeight);
    // The order of these four calls fixes the page numbers, and switchSendState uses the send
    // state directly as the page number. A pane added or moved here has to match the states.
    m_stateTabView->addWidget(buildWritePane());
    m_stateTabView->addWidget(buildSendingPane());
    m_stateTabView->addWidget(buildFailedPane());
    m_stateTabView->addWidget(buildSucceedPane());

    m_window = m_host ? m_host->createTitledWindow(m_content) : nullptr;
    if (!m_window) {
        // Without a host window the content is the window itself. setThemeStyle compares the two
        // pointers to tell the cases apart.
        m_window = m_content;
        // CustomizeWindowHint turns off the default decorations, so the title and the close button
        // named here are what remains.
        m_window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                 Qt::CustomizeWindowHint);
    }
    m_window->setWindowTitle(twText("Feedback"));
    // Closing by the title bar and by the buttons both reach eventFilter this way, whichever kind
    // of window was made.
    m_window->installEventFilter(this);

    updateEmailLabelString(twText("Email:"));
    const QFont placeholderFont = [] {
        QFont font = QGuiApplication::font();
        font.setPixelSize(12);
        return font;
    }();
    const QColor placeholderGrey = QColor::fromRgbF(0.4f, 0.4f, 0.4f);
    m_emailTextField->setPlaceholderText(twText("EmailPlaceHolder"));
    {
        QPalette palette = m_emailTextField->palette();
        palette.setColor(QPalette::PlaceholderText, placeholderGrey);
        m_emailTextField->setPalette(palette);
    }
    const QString displayName = infoValue(QStringLiteral("CFBundleDisplayName"));
    // Both names go into one arg call, which fills %1 and %2 in a single pass; a "%2" inside the
    // display name itself is therefore left alone.
    m_descriptionTextView->setPlaceholderAttrString(
        {twText("DescriptionPlaceHolder").arg(displayName, displayName), placeholderFont, placeholderGrey});

    m_stateTabView->setCurrentIndex(0);
    m_failedIconView->setPixmap(QPixmap::fromImage(imageWithName(QStringLiteral("failed"))));
    m_succeedIconView->setPixmap(QPixmap::fromImage(imageWithName(QStringLiteral("success"))));
    m_chooseScreenshort->setToolTip(twText("Choose screenshot"));
    // Comes last, since it colours widgets of all the panes and writes the failed page's text.
    setThemeStyle(0);
}

// Places everything by fixed pixel positions, which works because the content has a fixed size of
// 560 by 440. The margins are 20, so 540 is the right edge that the fields and the Submit button
// share.
QWidget* FeedBack::buildWritePane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("WriteMessage"));
    m_titleLabel = makeLabel(pane, QRect(20, 14, 520, 28));
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setText(twText("We'd love to hear from you!"));

    // The caption's designed text and gap; updateEmailLabelString keeps the gap for any text.
    m_emailLabel = makeLabel(pane, QRect(20, 54, 50, 26));
    m_emailLabel->setText(QStringLiteral("Email:"));
    m_emailLabel->adjustSize();
    m_emailLabel->resize(m_emailLabel->width(), 26);
    m_emailTextField = new TextFieldInsertionCell(pane);
    m_emailTextField->setObjectName(QStringLiteral("emailTextField"));
    // With a caption 40 wide the field starts at 20 + 40 + 8 = 68 and is 540 - 68 = 472 wide, so
    // it ends at 540.
    m_emailTextField->setGeometry(m_emailLabel->x() + m_emailLabel->width() + 8, 54,
                                  540 - (m_emailLabel->x() + m_emailLabel->width() + 8), 26);
    m_emailTextField->setFrame(false);

    m_scrollView = new BordedScrollView(pane);
    m_scrollView->setGeometry(20, 92, 520, 160);
    m_scrollView->setWidgetResizable(true);
    m_descriptionTextView = new TextViewWithPlaceHolder;
    m_descriptionTextView->setObjectName(QStringLiteral("descriptionTextView"));
    m_descriptionTextView->setFrameShape(QFrame::NoFrame);
    // The scroll view takes ownership of the text view, which is why it was made without a parent.
    m_scrollView->setWidget(m_descriptionTextView);

    m_logCheckBox = makeCheckBox(pane, twText("Attach a file"));
    m_logCheckBox->setObjectName(QStringLiteral("logCheckBox"));
    m_logCheckBox->setGeometry(20, 266, 200, 22);
    m_screenCheckBox = makeCheckBox(pane, twText("Include a screenshot:"));
    m_screenCheckBox->setObjectName(QStringLiteral("screenCheckBox"));
    m_screenCheckBox->setGeometry(20, 294, 200, 22);

    m_screenImageView = makeLabel(pane, QRect(230, 266, 160, 90), Qt::AlignCenter);
    m_screenImageView->setFrameShape(QFrame::Box);
    m_chooseScreenshort = setupButton(pane, QStringLiteral("…"), QRect(398, 266, 30, 26));
    m_chooseScreenshort->setObjectName(QStringLiteral("chooseScreenshot"));
    connect(m_chooseScreenshort, &QAbstractButton::clicked, this, &FeedBack::changeImage);

    m_attachmentUsageLabel = makeLabel(pane, QRect(20, 362, 520, 20));
    m_attachmentUsageLabel->setText(twText("Attachment Usage tip"));

    // Made before Cancel and Submit: later siblings lie on top, and both buttons stand within this
    // strip's area.
    m_buttonBox = new QWidget(pane);
    m_buttonBox->setGeometry(0, 388, kWindowWidth, 52);
    m_buttonBox->setAutoFillBackground(true);
    m_cancelBtn = setupButton(pane, twText("Cancel"), QRect(340, 398, 92, 30));
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    m_submitBtn = setupButton(pane, twText("Submit"), QRect(448, 398, 92, 30));
    m_submitBtn->setObjectName(QStringLiteral("submitBtn"));
    connect(m_cancelBtn, &QAbstractButton::clicked, this, &FeedBack::cancelSubmit);
    connect(m_submitBtn, &QAbstractButton::clicked, this, &FeedBack::clickSubmit);
    return pane;
}

QWidget* FeedBack::buildSendingPane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("Sending"));
    // The two indicators differ in size, so each has its own centred place: (560 - 200) / 2 = 180
    // for the bar and (560 - 32) / 2 = 264 for the host's.
    m_sendingProgressIndicator = m_host ? m_host->createProgressIndicator(pane) : nullptr;
    if (!m_sendingProgressIndicator) {
        auto* bar = new QProgressBar(pane);
        bar->setTextVisible(false);
        m_sendingProgressIndicator = bar;
        m_sendingProgressIndicator->setGeometry(180, 150, 200, 12);
    } else {
        m_sendingProgressIndicator->setGeometry(264, 130, 32, 32);
    }
    m_messageSendingLabel = makeLabel(pane, QRect(20, 180, 520, 24), Qt::AlignCenter);
    m_messageSendingLabel->setText(twText("Sending message..."));
    m_sendingCancelBtn = setupButton(pane, twText("Cancel"), QRect(234, 398, 92, 30));
    m_sendingCancelBtn->setObjectName(QStringLiteral("sendingCancelBtn"));
    connect(m_sendingCancelBtn, &QAbstractButton::clicked, this, &FeedBack::cancelSubmit);
    return pane;
}

QWidget* FeedBack::buildFailedPane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("Failed"));
    m_failedIconView = makeLabel(pane, QRect(248, 90, 64, 64), Qt::AlignCenter);
    m_submitFailedLabel = makeLabel(pane, QRect(40, 172, 480, 64), Qt::AlignCenter);
    m_submitFailedLabel->setObjectName(QStringLiteral("submitFailedLabel"));
    m_submitFailedLabel->setWordWrap(true);
    m_submitFailedLabel->setTextFormat(Qt::RichText);
    m_submitFailedLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label does not open links by itself; a click arrives here. The log link is handled in
    // the window and any other goes to the desktop.
    connect(m_submitFailedLabel, &QLabel::linkActivated, this, [this](const QString& link) {
        const QUrl url(link);
        if (!textFieldOpenURL(url)) {
            QDesktopServices::openUrl(url);
        }
    });
    m_failedRetryBtn = setupButton(pane, twText("Retry"), QRect(340, 398, 92, 30));
    m_failedRetryBtn->setObjectName(QStringLiteral("failedRetryBtn"));
    m_failedExitBtn = setupButton(pane, twText("Exit"), QRect(448, 398, 92, 30));
    m_failedExitBtn->setObjectName(QStringLiteral("failedExitBtn"));
    // Retry goes through the same path as Submit, so the form is checked and read again and the
    // new attempt gets its own work folder.
    connect(m_failedRetryBtn, &QAbstractButton::clicked, this, &FeedBack::clickSubmit);
    connect(m_failedExitBtn, &QAbstractButton::clicked, this, &FeedBack::close);
    return pane;
}

QWidget* FeedBack::buildSucceedPane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("Succeed"));
    m_succeedIconView = makeLabel(pane, QRect(248, 110, 64, 64), Qt::AlignCenter);
    m_submitSucceedLabel = makeLabel(pane, QRect(20, 190, 520, 24), Qt::AlignCenter);
    m_submitSucceedLabel->setText(twText("Submit Successfully!"));
    m_succeedOKBtn = setupButton(pane, twText("OK"), QRect(448, 398, 92, 30));
    m_succeedOKBtn->setObjectName(QStringLiteral("succeedOKBtn"));
    connect(m_succeedOKBtn, &QAbstractButton::clicked, this, &FeedBack::close);
    return pane;
}

void FeedBack::updateEmailLabelString(const QString& text)
{
    // The field's right edge stays where it is; it gives way to a wider caption.
    const int height = m_emailLabel->height();
    // Brings the label to its natural width first, so that the gap measured next is the real
    // distance between caption and field.
    m_emailLabel->adjustSize();
    const int gap = m_emailTextField->x() - (m_emailLabel->x() + m_emailLabel->width());
    const int oldWidth = m_emailLabel->width();
    m_emailLabel->setText(text);
    m_emailLabel->adjustSize();
    // adjustSize also changes the height, so the old height is put back to keep caption and field
    // level.
    m_emailLabel->resize(m_emailLabel->width(), height);
    // If the caption grows from 40 to 60, delta is 20: with a gap of 8 the field moves from 68 to
    // 88 and shrinks from 472 to 452, and its right edge stays at 540. A shorter caption gives a
    // negative delta and widens the field.
    const int delta = m_emailLabel->width() - oldWidth;
    const QRect field = m_emailTextField->geometry();
    m_emailTextField->setGeometry(m_emailLabel->x() + m_emailLabel->width() + gap, field.y(), field.width() - delta,
                                  field.height());
    m_emailLabel->setText(text);
}

// Style 0 is dark and every other value light. May be called again at any time after buildWindow,
// as it sets colours and rebuilds the failed text without making widgets.
void FeedBack::setThemeStyle(int style)
{
    const bool dark = style == 0;
    const QColor background = dark ? rgb(61, 57, 58) : rgb(220, 220, 220);
    const QColor titleBar = dark ? rgb(70, 66, 67) : rgb(255, 255, 255);
    const QColor text = dark ? rgb(177, 177, 177) : rgb(11, 11, 11);
    const QColor field = dark ? rgb(47, 43, 44) : rgb(222, 222, 222);

    setColors(m_content, text, background);
    // A host's window is a separate widget and has to be coloured too.
    if (m_window != m_content) {
        setColors(m_window, text, background);
    }
    setColors(m_descriptionTextView, text, background);
    setColors(m_buttonBox, text, background);
    if (auto* header = dynamic_cast<ITWTitleBarColor*>(m_window.data())) {
        header->setTitleBarColor(titleBar);
    }
    for (QWidget* label : {static_cast<QWidget*>(m_titleLabel), static_cast<QWidget*>(m_emailLabel),
                           static_cast<QWidget*>(m_attachmentUsageLabel), static_cast<QWidget*>(m_messageSendingLabel),
                           static_cast<QWidget*>(m_submitSucceedLabel)}) {
        setColors(label, text);
    }
    for (QAbstractButton* box : {m_logCheckBox, m_screenCheckBox}) {
        if (auto* check = dynamic_cast<ITWCheckButton*>(box)) {
            check->setTextColor(text);
        } else {
            setColors(box, text);
        }
    }
    setColors(m_emailTextField, text, field);
    // The failed text carries its colours inside its HTML, where a palette change does not reach,
    // so it is written anew.
    setupFailedText(text);
}

void FeedBack::setupFailedText(const QColor& textColor)
{
    const QString fallbackAddress = m_config ? m_config->fallbackAddress : QString();
    const QString complete = twText(kSendFailedKey)
                                 .arg(fallbackAddress.isEmpty() ? twText("our support team") : fallbackAddress);
    const QString linkText = twText("log file");
    const QColor link = linkColor();
    // Escaped before the link goes in, so that characters of the sentence or the address cannot
    // turn into markup. The link text is escaped as well, or the search would miss it when it
    // holds such characters.
    QString html = complete.toHtmlEscaped();
    const QString escapedLink = linkText.toHtmlEscaped();
    const qsizetype at = html.indexOf(escapedLink);
    // A translation whose sentence does not contain its own "log file" text is shown without a
    // link.
    if (at >= 0) {
        html.replace(at, escapedLink.size(),
                     QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:underline\">%3</a>")
                         .arg(QLatin1String(kLogFilesURL), link.name(), escapedLink));
    }
    m_submitFailedLabel->setText(QStringLiteral("<div align=\"center\" style=\"color:%1\">%2</div>")
                                     .arg(textColor.name(), html));
}

// Centres a size in a rectangle: 560 by 440 in a parent of 800 by 600 at (100, 100) gives (100 +
// 120, 100 + 80) = (220, 180). A size larger than the parent gives negative offsets and overhangs
// equally on both sides.
QPoint FeedBack::originForParentRect(const QRect& parent, const QSize& size)
{
    const int dx = parent.width() - size.width();
    const int dy = parent.height() - size.height();
    return QPoint(parent.x() + dx / 2, parent.y() + dy / 2);
}

void FeedBack::setFrameOriginWithParentRect(const QRect& parent)
{
    const QSize size = m_window->frameGeometry().size();
    // An empty rectangle at (0, 0) stands for no parent, and the window is centred on the screen.
    // An empty rectangle elsewhere still counts as a point to centre on.
    if (parent.isNull() && parent.topLeft().isNull()) {
        const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        m_window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        return;
    }
    m_window->move(originForParentRect(parent, size));
}

// Prepares the window for a new report. A set m_email goes before the address that findUserEmail
// answers; with neither, the field keeps its text. The description is not touched, so an unsent
// text survives.
void FeedBack::resetFeedback()
{
    const QString address = m_email.isEmpty() ? findUserEmail() : m_email;
    if (!address.isEmpty()) {
        m_emailTextField->setText(address);
    }
    setCheckState(m_logCheckBox, 1);
    setCheckState(m_screenCheckBox, 1);
    updateScreenShot();
    switchSendState(FeedBackSendStateWriteMessage);
    if (QWidget* focused = m_window->focusWidget()) {
        focused->clearFocus();
    }
    m_window->setFocus();
}

// Blocks its caller in a loop of its own while events go on being handled. windowWillClose ends
// that loop through m_modalLoop, which is reset afterwards because it points to a local object.
void FeedBack::runModal()
{
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->show();
    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec();
    m_modalLoop = nullptr;
}

bool FeedBack::isEmailAddressValid(const QString& text)
{
    // Built once and kept. The whole text has to match, each separator needs a word character
    // after it, and the domain needs at least one dot, so two dots in a row or a domain of one
    // word fail. The Unicode option lets \w take letters beyond ASCII.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\w+([-+.]\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*")),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

bool FeedBack::isEmailValid() const
{
    return isEmailAddressValid(m_emailTextField->text());
}

bool FeedBack::isProblemDescriptionValid() const
{
    // Trimmed, so a text of spaces and line breaks counts as empty.
    return !m_descriptionTextView->toPlainText().trimmed().isEmpty();
}

bool FeedBack::isShaking() const
{
    return m_shake && m_shake->state() == QAbstractAnimation::Running;
}

void FeedBack::shakeWindowEx()
{
    // During a shake the window is off its place; starting again would take that position as the
    // origin and leave the window displaced.
    if (isShaking()) {
        return;
    }
    const QPoint origin = m_window->pos();
    // Two per cent of the width: 560 gives 11 pixels. The lower bound keeps a very narrow window
    // moving.
    const int offset = qMax(1, static_cast<int>(m_window->width() * 0.02));
    delete m_shake;
    m_shake = new QPropertyAnimation(m_window, "pos", this);
    m_shake->setDuration(50);
    // Six rounds of 50 ms make 300 ms. Each round begins and ends at the origin, so the rounds
    // join without a jump and the window comes to rest where it was.
    m_shake->setLoopCount(6);
    m_shake->setKeyValueAt(0, origin);
    m_shake->setKeyValueAt(0.25, origin - QPoint(offset, 0));
    m_shake->setKeyValueAt(0.75, origin + QPoint(offset, 0));
    m_shake->setKeyValueAt(1, origin);
    m_shake->start();
}

// Starts a send from the form. The description is checked before the address, and the first that
// fails gets the shake and the focus. The request holds copies of the inputs, so the worker need
// not read widgets from its own thread.
void FeedBack::clickSubmit()
{
    if (!isProblemDescriptionValid()) {
        shakeWindowEx();
        m_descriptionTextView->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!isEmailValid()) {
        shakeWindowEx();
        m_emailTextField->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Comes after both checks, so a form that is refused does not stop a send already under way.
    cancelMessageSending();

    FeedBackSendRequest request;
    request.isSendLog = checkState(m_logCheckBox) == 1;
    // Unchecked, the request goes without a picture, while m_screenImage stays for a later
    // attempt.
    if (checkState(m_screenCheckBox) == 1) {
        request.screen = m_screenImage;
    }
    request.userEmail = m_emailTextField->text();
    request.description = m_descriptionTextView->toPlainText();
    request.failedURLs = m_failedURLs;
    request.productLogPaths = m_productLogPaths;
    request.config = m_config;
    request.crashFolders = m_crashFolders;
    request.pid = infoValue(QStringLiteral("PID"));
    request.displayName = infoValue(QStringLiteral("CFBundleDisplayName"));
    request.shortVersion = infoValue(QStringLiteral("CFBundleShortVersionString"));
    request.bundleName = infoValue(QStringLiteral("CFBundleName"));
    request.workFolder = FeedBackCollector::makePrivateWorkFolder();

    const QString previous = m_latestFolder;
    m_latestFolder = request.workFolder;
    // A cancelled worker may still be busy in the previous folder. Then it is left here, and
    // workerEnded removes it because it is no longer the latest.
    if (!previous.isEmpty() && !folderInUse(previous)) {
        QDir(previous).removeRecursively();
    }

    // The request is moved from here and must not be read after this line; its folder was copied
    // to m_latestFolder above.
    auto* worker = new FeedBackSendWorker(std::move(request));
    // Queued connections run the handlers from this object's event loop. No result can therefore
    // be handled before this method has returned, and the Sending page set at the end cannot
    // overwrite a result page.
    connect(worker, &FeedBackSendWorker::sendSucceeded, this, &FeedBack::sendSuccess, Qt::QueuedConnection);
    connect(worker, &FeedBackSendWorker::sendFailed, this, &FeedBack::sendFailedWithError, Qt::QueuedConnection);
    connect(worker, &QThread::finished, this, [this, worker] { workerEnded(worker); }, Qt::QueuedConnection);
    m_workers.append(worker);
    m_messageSendingThread = worker;
    worker->start();
    switchSendState(FeedBackSendStateSending);
}

bool FeedBack::folderInUse(const QString& folder) const
{
    return std::any_of(m_workers.cbegin(), m_workers.cend(),
                       [&folder](const FeedBackSendWorker* worker) { return worker->workFolder() == folder; });
}

void FeedBack::workerEnded(FeedBackSendWorker* worker)
{
    // finished is emitted shortly before the thread has really ended, and deleting a QThread that
    // still runs aborts the program.
    worker->wait();
    m_workers.removeOne(worker);
    // After a cancel and a new submit the pointer already names another worker and has to stay.
    if (m_messageSendingThread == worker) {
        m_messageSendingThread = nullptr;
    }
    // The latest folder is kept for loation, which shows its archive; the next submit or the
    // destructor removes it.
    if (worker->workFolder() != m_latestFolder) {
        QDir(worker->workFolder()).removeRecursively();
    }
    delete worker;
}

// Asks the worker to stop and returns at once. The worker stays in m_workers until workerEnded
// frees it, and a second call finds a null pointer and does nothing.
void FeedBack::cancelMessageSending()
{
    if (m_messageSendingThread) {
        m_messageSendingThread->requestInterruption();
        m_messageSendingThread = nullptr;
    }
}

void FeedBack::sendSuccess()
{
    // Cleared on success alone: after a failure the text has to be there for Retry.
    m_descriptionTextView->clear();
    switchSendState(FeedBackSendStateSucceed);
    if (m_delegate) {
        m_delegate->feedbackDidSendSuccess(this);
    }
}

void FeedBack::sendFailedWithError(long code)
{
    switchSendState(FeedBackSendStateFailed);
    if (m_delegate) {
        m_delegate->feedbackDidSendFailed(this, code);
    }
}

void FeedBack::switchSendState(int state)
{
    // Stopped on each change of page, so leaving the Sending page by any route ends the animation;
    // it starts again below if that page is the new one.
    stopAnimation(m_sendingProgressIndicator);
    // Values outside the range from Sending to Succeed fall back to the write page, which keeps
    // the page number valid.
    m_sendState = state >= FeedBackSendStateSending && state <= FeedBackSendStateSucceed ? state
                                                                                          : FeedBackSendStateWriteMessage;
    m_stateTabView->setCurrentIndex(m_sendState);
    if (m_sendState == FeedBackSendStateSending) {
        startAnimation(m_sendingProgressIndicator);
    }
}

QString FeedBack::currentPaneIdentifier() const
{
    // The answer is the object name that the build method gave the pane, such as "Sending".
    return m_stateTabView->currentWidget()->objectName();
}

void FeedBack::cancelSubmit()
{
    cancelMessageSending();
    // The close event leads through eventFilter to windowWillClose, which ends runModal's loop and
    // emits windowClosed.
    m_window->close();
}

void FeedBack::close()
{
    cancelSubmit();
}

bool FeedBack::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        windowWillClose();
    }
    // The base class answers false, so the event goes on to the window and the close takes place.
    return QObject::eventFilter(watched, event);
}

void FeedBack::windowWillClose()
{
    // Needed here too, because the title bar's close button does not pass through cancelSubmit.
    cancelMessageSending();
    if (m_modalLoop) {
        m_modalLoop->quit();
    }
    emit windowClosed();
}

bool FeedBack::textFieldOpenURL(const QUrl& url)
{
    if (url.toString() != QLatin1String(kLogFilesURL)) {
        return false;
    }
    loation();
    return true;
}

QString FeedBack::archivePath() const
{
    return m_latestFolder.isEmpty() ? QString() : m_latestFolder + QStringLiteral("/log.tar.gz");
}

void FeedBack::loation()
{
    const QString archive = archivePath();
    // Before the first submit, or when the send stopped before an archive was written, there is
    // nothing to show and the click has no effect.
    if (archive.isEmpty() || !QFileInfo::exists(archive)) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a start-up id, here left empty. The full encoding keeps
    // spaces and other special characters valid in the URI.
    call << QStringList{QUrl::fromLocalFile(archive).toString(QUrl::FullyEncoded)} << QString();
    // The call does not wait for its answer, so a slow file manager cannot freeze the window; the
    // watcher deletes itself once the answer has come.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    const QString folder = QFileInfo(archive).absolutePath();
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [folder](QDBusPendingCallWatcher* done) {
        if (done->isError()) {
            // No file manager that selects items: the folder at least.
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        }
        done->deleteLater();
    });
}

void FeedBack::setScreenImage(const QImage& image)
{
    // The full-size picture is kept for the send; the label gets a reduced copy.
    m_screenImage = image;
    if (image.isNull()) {
        m_screenImageView->clear();
        return;
    }
    // The label is 160 by 90, so the preview has to fit 156 by 86 and leaves room for the frame. A
    // picture of 1920 by 1080 is limited by the height and becomes 86 high.
    m_screenImageView->setPixmap(QPixmap::fromImage(image).scaled(m_screenImageView->size() - QSize(4, 4),
                                                                  Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void FeedBack::updateScreenShot()
{
    const QString platform = QGuiApplication::platformName();
    // These platforms hand out no picture of other programs' windows.
    if (platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("offscreen") ||
        platform == QLatin1String("minimal")) {
        setScreenImage(QImage());
        return;
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    QRect desktop;
    for (const QScreen* screen : screens) {
        // The union can begin at negative coordinates: a screen of 1920 by 1080 to the left of an
        // equal main screen gives a rectangle from x = -1920, 3840 wide.
        desktop = desktop.united(screen->geometry());
    }
    if (desktop.isEmpty()) {
        setScreenImage(QImage());
        return;
    }
    QImage composed(desktop.size(), QImage::Format_RGB32);
    // Screens of different sizes leave parts of the union uncovered, and a new QImage has
    // undefined pixels there.
    composed.fill(Qt::black);
    bool grabbed = false;
    {
        // The inner block ends the painter before the image is handed on.
        QPainter painter(&composed);
        for (QScreen* screen : screens) {
            const QPixmap shot = screen->grabWindow(0);
            if (shot.isNull()) {
                continue;
            }
            grabbed = true;
            // Subtracting the union's corner moves the positions into the image: the screen at
            // -1920 is drawn at 0 and the one at 0 at 1920. The target size is the screen's own,
            // so a grab with more pixels is scaled to fit.
            painter.drawPixmap(QRect(screen->geometry().topLeft() - desktop.topLeft(), screen->geometry().size()), shot);
        }
    }
    // If no screen could be grabbed, the result is no picture rather than a black one.
    setScreenImage(grabbed ? composed : QImage());
}

void FeedBack::updateScreenShotWithImagePath(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return;
    }
    const QImage image(path);
    // A file that does not decode as an image leaves the present picture in place.
    if (!image.isNull()) {
        setScreenImage(image);
    }
}

// Opens the dialog without blocking: open returns at once and the choice arrives in the accepted
// handler. The dialog deletes itself when closed, so it is not stored in a member.
void FeedBack::changeImage()
{
    auto* dialog = new QFileDialog(m_window, twText("Choose screenshot"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpeg *.jp2 *.bmp *.jpg)"));
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty()) {
        dialog->setDirectory(pictures.last());
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::accepted, this, [this, dialog] {
        const QStringList chosen = dialog->selectedFiles();
        if (!chosen.isEmpty()) {
            updateScreenShotWithImagePath(chosen.last());
        }
    });
    dialog->open();
}
