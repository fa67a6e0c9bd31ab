/*
 * Builds a fixed-size dialog by hand and runs one login check at a time behind its OK button. A
 * press on OK passes checkInput and reaches prepareLoginOpertion, which starts the timer and
 * queues an AccountLogin. The answer comes back through Relay to loginAnswered, or the timer fires
 * timeoutTriggered; whichever is first resets m_login and ends the waiting state. Cancel, Escape,
 * an unchanged record and an accepted account all meet in closeWithCode, which lets only the first
 * of them reach the handler. The password sits in two overlapping fields, and password() reads the
 * one not hidden.
 */
#include "BasicModule/Preferences/AccountManager/AccountEditWndCtrl.h"

#include "BasicModule/Preferences/AccountManager/AccountLogin.h"
#include "BasicModule/Preferences/AccountManager/AccountManager.h"
#include "BasicModule/Preferences/AccountManager/AccountManagerConstants.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/MainQueue.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace {

// Works on a copy of the widget's palette, so the other roles keep their colours; setColor without
// a group covers the active, inactive and disabled states alike.
void textColour(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

// Hears the worker's answer and moves it to the GUI thread, where it reaches the sheet only if
// the sheet still exists.
class AccountEditWndCtrl::Relay : public AccountLoginDelegate {
public:
    explicit Relay(AccountEditWndCtrl* sheet) : m_sheet(sheet) {}
    void accountLoginDidFinishWithSuccess(AccountLogin* login, bool success) override
    {
        // The number is copied here because the queued block runs later, when the login object may
        // already be gone; the QPointer is tested only inside that block, on the thread that owns
        // the sheet.
        const uint64_t identity = login->identity();
        QPointer<AccountEditWndCtrl> sheet = m_sheet;
        MainQueue::async([sheet, identity, success] {
            if (sheet) {
                sheet->loginAnswered(identity, success);
            }
        });
    }

private:
    QPointer<AccountEditWndCtrl> m_sheet;
};

AccountEditWndCtrl::AccountEditWndCtrl(QWidget* parent, AccountManager* store)
    : QDialog(parent), m_store(store), m_relay(std::make_shared<Relay>(this))
{
    setFixedSize(440, 280);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    m_titleBar = new BackgroundView(this);
    m_titleBar->setGeometry(0, 0, 440, 32);
    m_lblTitle = new QLabel(m_titleBar);
    m_lblTitle->setGeometry(0, 0, 440, 32);
    m_lblTitle->setAlignment(Qt::AlignCenter);

    auto* siteLabel = new QLabel(tr("Select a website:"), this);
    siteLabel->setGeometry(30, 52, 130, 26);
    m_popSite = new MGPullDownButton(this);
    m_popSite->setGeometry(170, 52, 230, 26);
    auto* userLabel = new QLabel(tr("Account:"), this);
    userLabel->setGeometry(30, 92, 130, 26);
    m_fieldUser = new QLineEdit(this);
    m_fieldUser->setGeometry(170, 92, 230, 26);
    auto* passwordLabel = new QLabel(tr("Password:"), this);
    passwordLabel->setGeometry(30, 132, 130, 26);
    m_fieldSecure = new QLineEdit(this);
    m_fieldSecure->setEchoMode(QLineEdit::Password);
    m_fieldSecure->setGeometry(170, 132, 230, 26);
    // Same rectangle as the secure field: exactly one of the two is shown at a time, starting with
    // the secure one.
    m_fieldPlain = new QLineEdit(this);
    m_fieldPlain->setGeometry(170, 132, 230, 26);
    m_fieldPlain->hide();
    m_btnReveal = new MGHoverButton(this);
    m_btnReveal->setGeometry(374, 135, 20, 20);
    m_lblTips = new QLabel(this);
    m_lblTips->setGeometry(30, 168, 380, 40);
    m_lblTips->setAlignment(Qt::AlignCenter);
    m_lblTips->setWordWrap(true);
    m_lblTips->hide();
    m_progress = new QProgressBar(this);
    m_progress->setGeometry(30, 210, 380, 6);
    // An empty range turns the bar into Qt's busy indicator, since a login check reports no
    // progress.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_btnCancel = new MGHoverButton(this);
    m_btnCancel->setGeometry(220, 232, 90, 28);
    m_btnOk = new MGHoverButton(this);
    m_btnOk->setGeometry(320, 232, 90, 28);
    for (auto [button, title] : {std::pair{m_btnOk, tr("OK")}, std::pair{m_btnCancel, tr("Cancel")}}) {
        button->setText(title);
        button->setButtonDisplayType(2);
    }
    connect(m_btnOk, &QAbstractButton::clicked, this, [this] { clickBtnOk(); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { clickBtnCancel(); });
    connect(m_btnReveal, &QAbstractButton::clicked, this, [this] { clickBtnShowPasswd(); });
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { timeoutTriggered(); });

    for (QLabel* text : {siteLabel, userLabel, passwordLabel}) {
        textColour(text, QPalette::WindowText, ThemeColor::commonTextColor().color());
    }
    for (QLineEdit* field : {m_fieldUser, m_fieldPlain, m_fieldSecure}) {
        textColour(field, QPalette::Text, ThemeColor::commonTextColor().color());
        textColour(field, QPalette::PlaceholderText, ThemeColor::placeholderColor().color());
        QFont font = QApplication::font();
        font.setPixelSize(13);
        field->setFont(font);
    }
    for (QLineEdit* field : {m_fieldUser, m_fieldPlain, m_fieldSecure}) {
        textColour(field, QPalette::Base, ThemeColor::textfieldBGColor().color());
    }
    m_fieldSecure->setPlaceholderText(tr("Enter password"));
    m_fieldPlain->setPlaceholderText(tr("Enter password"));
    m_fieldUser->setPlaceholderText(tr("Enter username"));
    setRevealLook(false);

    // The offered sites, in this order; the site without a login is not offered.
    AccountManager& accounts = m_store ? *m_store : AccountManager::sharedAccountManager();
    // Each item carries its domain as represented object, which is what domain() reads back; the
    // title is for display only and falls back to the domain when the store has no profile.
    auto menu = std::make_shared<CMMenu>();
    for (const QString& domain : {kDomainFacebook, kDomainVimeo, kDomainLynda, kDomainNicovideo}) {
        const auto profile = accounts.profileForWebsite(domain);
        auto item = CMMenuItem::menuItemWithTitle(profile ? profile->title() : domain);
        item->setRepresentedObject(domain);
        menu->addItem(item);
    }
    m_popSite->setCmmenu(menu);
    // Preselects the site whose login failed last, as noted in the user defaults; a domain that is
    // not in the menu leaves the selection alone. A later setDomain can still change it.
    const QString failed = UserDefaults::standard().stringForKey(kUDKeyLoginFailedDomain);
    if (!failed.isEmpty()) {
        const int64_t index = menu->indexOfItemWithRepresentedObject(failed);
        if (index >= 0 && index != MGPullDownNotFound) {
            m_popSite->selectItemAtIndex(index);
        }
    }
    theme();
}

// Cancels without waiting for the worker, and does not call the handler: only closeWithCode does
// that.
AccountEditWndCtrl::~AccountEditWndCtrl()
{
    if (m_login) {
        m_login->cancel();
    }
}

// Runs at the end of the constructor and again from setAccount, because the title depends on
// m_editing.
void AccountEditWndCtrl::theme()
{
    m_titleBar->setBackgroundColor(ThemeColor::titleBarColor());
    m_titleBar->setBottomLineColor(ThemeColor::titleBarBottomLineColor(), true);
    m_titleBar->setBoundsToMask(1);
    textColour(m_lblTitle, QPalette::WindowText, ThemeColor::commonTextColor().color());
    m_lblTitle->setText(m_editing ? tr("Edit Account") : tr("Add an account"));
    setWindowTitle(m_lblTitle->text());
    setAutoFillBackground(true);
    textColour(this, QPalette::Window, ThemeColor::windowBackgroundColor().color());
}

// Four consecutive slices make one look: hidden uses 44 normal, 45 hover, 46 pressed and 47
// disabled, revealed uses 48 to 51 in the same order.
void AccountEditWndCtrl::setRevealLook(bool revealed)
{
    const int first = revealed ? 48 : 44;
    const auto slice = [](int n) { return QStringLiteral("icon-slice-dark-%1").arg(n); };
    m_btnReveal->setImageName(QStringLiteral("Account"));
    m_btnReveal->setDrawMode(0);
    m_btnReveal->setNormalSliceName(slice(first));
    m_btnReveal->setHoverSliceName(slice(first + 1));
    m_btnReveal->setDownSliceName(slice(first + 2));
    m_btnReveal->setDisableSliceName(slice(first + 3));
    m_btnReveal->update();
}

// Keeps the record as the baseline for isAccountChanged and fills both password fields, so either
// can be on show. Editing needs setDomain as well: while m_domain is empty, isAccountChanged
// answers false and OK ends the sheet without a check.
void AccountEditWndCtrl::setAccount(const QVariantMap& account)
{
    m_account = account;
    m_editing = true;
    m_fieldUser->setText(account.value(kUser).toString());
    m_fieldPlain->setText(account.value(kPasswd).toString());
    m_fieldSecure->setText(account.value(kPasswd).toString());
    theme();
}

void AccountEditWndCtrl::setDomain(const QString& domain)
{
    m_domain = domain;
    if (const auto menu = m_popSite->cmmenu()) {
        const int64_t index = menu->indexOfItemWithRepresentedObject(domain);
        if (index >= 0 && index != MGPullDownNotFound) {
            m_popSite->selectItemAtIndex(index);
        }
    }
}

QVariantMap AccountEditWndCtrl::account() const
{
    return {{kUser, m_fieldUser->text().trimmed()}, {kPasswd, password()}};
}

// Gives a null string when no item is selected, which checkInput reports as 1.
QString AccountEditWndCtrl::domain() const
{
    const auto item = m_popSite->selectedItem();
    return item ? item->representedObject().toString() : QString();
}

QString AccountEditWndCtrl::password() const
{
    // isHidden tells which field was explicitly hidden, so the answer is right even before the
    // sheet itself is shown; isVisible would be false for both then.
    return m_fieldPlain->isHidden() ? m_fieldSecure->text() : m_fieldPlain->text();
}

// Compares the trimmed user name but the raw password: with "ann" and "pw" stored, " ann " counts
// as unchanged while "pw " counts as a change and leads to a new login check.
bool AccountEditWndCtrl::isAccountChanged() const
{
    if (!m_editing || m_domain.isEmpty()) {
        return false;
    }
    return domain() != m_domain || m_fieldUser->text().trimmed() != m_account.value(kUser).toString() ||
           password() != m_account.value(kPasswd).toString();
}

// Returns at once; the result arrives through the handler. m_ended is never set back, so each run
// needs a new sheet.
void AccountEditWndCtrl::runModalAsSheet(bool sheet, QWidget* parent, std::function<void(int)> handler)
{
    m_handler = std::move(handler);
    if (parent && parent != parentWidget()) {
        // The flags are passed along because setParent with a parent alone clears the window flags
        // and would embed the dialog in its parent as a plain child widget.
        setParent(parent, windowFlags());
    }
    setWindowModality(sheet ? Qt::WindowModal : Qt::ApplicationModal);
    show();
}

void AccountEditWndCtrl::closeWithCode(int code)
{
    if (m_ended) {
        return;
    }
    // Set before anything else, so a second close arriving while this one is under way returns
    // early.
    m_ended = true;
    if (m_login) {
        m_login->cancel();
    }
    m_timer->stop();
    hide();
    // The handler is moved into a local first, so it runs from storage outside the sheet, and no
    // member is used after the call.
    if (auto handler = std::move(m_handler)) {
        handler(code);
    }
}

// Replaces QDialog::done without calling it, so the passed code is dropped and finished is not
// emitted from here. This way out stays open during a check, when the Cancel button is disabled.
void AccountEditWndCtrl::done(int)
{
    closeWithCode(kSheetStop);
}

// Answers 0 for usable input, else the first failure in the order site 1, user 2, password 3. The
// password is trimmed only for this test: three blanks give 3, while " x" passes and keeps its
// blank.
int AccountEditWndCtrl::checkInput() const
{
    if (domain().trimmed().isEmpty()) {
        return 1;
    }
    if (m_fieldUser->text().trimmed().isEmpty()) {
        return 2;
    }
    if (password().trimmed().isEmpty()) {
        return 3;
    }
    return 0;
}

// An empty text that is not null still replaces the old one and shows the label.
void AccountEditWndCtrl::displayTips(const QString& text, const QColor& color)
{
    if (text.isNull()) {
        return;
    }
    m_lblTips->setText(text);
    textColour(m_lblTips, QPalette::WindowText, color);
    m_lblTips->show();
}

void AccountEditWndCtrl::clickBtnOk()
{
    // An edit that changed nothing ends as a success without asking the site again.
    if (m_editing && !isAccountChanged()) {
        closeWithCode(kSheetContinue);
        return;
    }
    switch (checkInput()) {
    case 0:
        prepareLoginOpertion();
        return;
    case 1:
        displayTips(QStringLiteral("The domain name is empty"), Qt::red);
        return;
    case 2:
        displayTips(tr("The username is empty"), Qt::red);
        return;
    case 3:
        displayTips(tr("Password error"), Qt::red);
        return;
    default:
        displayTips(tr("Unknown error"), Qt::red);
        return;
    }
}

void AccountEditWndCtrl::prepareLoginOpertion()
{
    displayTips(tr("Logging in, please wait..."), ThemeColor::commonTextColor().color());
    m_progress->show();
    m_btnOk->setEnabled(false);
    m_btnCancel->setEnabled(false);
    // The clock starts when the check is queued, so time spent waiting for a free worker counts
    // toward the time-out.
    m_timer->start(m_timeoutMs);
    if (m_login) {
        m_login->cancel();
    }
    m_login = std::make_shared<AccountLogin>(m_fieldUser->text().trimmed(), password(), domain(), m_relay);
    AccountLogin::enqueue(m_login);
}

// Undoes the waiting state set by prepareLoginOpertion, for an answer and a time-out alike. The
// tip stays as it was, so the caller has to write the next one or close the sheet.
void AccountEditWndCtrl::finishLogin()
{
    m_progress->hide();
    m_btnOk->setEnabled(true);
    m_btnCancel->setEnabled(true);
    m_timer->stop();
}

void AccountEditWndCtrl::loginAnswered(uint64_t identity, bool success)
{
    // Only the check still awaited counts: a time-out or a newer check made any other one stale.
    if (!m_login || m_login->identity() != identity || m_login->isCancelled() || m_ended) {
        return;
    }
    // Reset first, so closeWithCode below finds no check left to cancel.
    m_login.reset();
    finishLogin();
    if (success) {
        QString error;
        if (m_saver && !m_saver(account(), domain(), &error)) {
            displayTips(error, Qt::red);
            return;
        }
        // Stays false without a saver although the end code is the same, so a caller can tell
        // whether storing is still its job.
        m_saved = static_cast<bool>(m_saver);
        closeWithCode(kSheetContinue);
    } else {
        displayTips(tr("Login failed, please check your account and try again."), Qt::red);
    }
}

// Cancelling does not interrupt the engine call: the worker stays busy until that returns, and its
// answer is then discarded. The sheet stays open with its input, ready for another try.
void AccountEditWndCtrl::timeoutTriggered()
{
    if (m_login) {
        m_login->cancel();
        m_login.reset();
    }
    finishLogin();
    displayTips(tr("Login timed out"), Qt::red);
}

void AccountEditWndCtrl::clickBtnCancel()
{
    closeWithCode(kSheetStop);
}

void AccountEditWndCtrl::clickBtnShowPasswd()
{
    if (!m_fieldPlain->isHidden()) {
        // The text is copied before the swap because the hidden field does not follow the typing
        // in the visible one.
        m_fieldSecure->setText(m_fieldPlain->text());
        m_fieldSecure->show();
        m_fieldPlain->hide();
        setRevealLook(false);
    } else {
        m_fieldPlain->setText(m_fieldSecure->text());
        m_fieldPlain->show();
        m_fieldSecure->hide();
        setRevealLook(true);
    }
    // The button lies inside the rectangle of both fields, so it must stay above them to be seen
    // and clicked.
    m_btnReveal->raise();
}
