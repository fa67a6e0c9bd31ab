#pragma once

#include <QDialog>
#include <QVariantMap>

#include <functional>
#include <memory>

class AccountLogin;
class AccountManager;
class BackgroundView;
class MGHoverButton;
class MGPullDownButton;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;

// End codes of the account sheet.
inline constexpr int kSheetContinue = -1002; // stored, or nothing changed
inline constexpr int kSheetStop = -1000;     // cancelled

// The sheet that adds or edits one download-site account. OK checks the input, then asks the
// download engine (AccountLogin, on a worker) and ends with kSheetContinue once the site accepted
// the account; a refusal or no answer within the time-out keeps the sheet open. A late answer is
// dropped: only the check the sheet is waiting for, by its identity, is heard. GUI thread.
class AccountEditWndCtrl : public QDialog {
    Q_OBJECT
public:
    // `store` gives the sites' titles (the shared store when null); not owned.
    explicit AccountEditWndCtrl(QWidget* parent = nullptr, AccountManager* store = nullptr);
    ~AccountEditWndCtrl() override;

    // The record being edited ("username", "password").
    void setAccount(const QVariantMap& account);
    void setDomain(const QString& domain);
    // The user name trimmed of white space and the password exactly as typed: what the login
    // check verified.
    QVariantMap account() const;
    QString domain() const;
    QString password() const;
    bool isAccountChanged() const;

    // Shows the sheet window-modal on `parent`; `handler` gets the end code once.
    void runModalAsSheet(bool sheet, QWidget* parent, std::function<void(int code)> handler);
    void closeWithCode(int code);
    // Escape, the close box and the application's quit end the sheet as Cancel does: the check
    // under way is cancelled and the handler hears kSheetStop once.
    void done(int code) override;
    void clickBtnOk();
    void clickBtnCancel();
    void clickBtnShowPasswd();
    void timeoutTriggered();
    // A null text does nothing.
    void displayTips(const QString& text, const QColor& color);

    // Stores an accepted account before the sheet ends; a false answer keeps the sheet open with
    // the sentence it gives (no keyring, a failed write). Without one the caller stores.
    using Saver = std::function<bool(const QVariantMap& account, const QString& domain, QString* error)>;
    void setSaver(Saver saver) { m_saver = std::move(saver); }
    // Whether the saver stored the account.
    bool saved() const { return m_saved; }

    // For tests: the login time-out (30 s).
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    MGPullDownButton* sitePullDown() const { return m_popSite; }
    QLineEdit* userField() const { return m_fieldUser; }
    QLineEdit* plainPasswordField() const { return m_fieldPlain; }
    QLineEdit* securePasswordField() const { return m_fieldSecure; }
    MGHoverButton* revealButton() const { return m_btnReveal; }
    MGHoverButton* okButton() const { return m_btnOk; }
    MGHoverButton* cancelButton() const { return m_btnCancel; }
    QLabel* tipsLabel() const { return m_lblTips; }
    QLabel* titleLabel() const { return m_lblTitle; }
    QProgressBar* progress() const { return m_progress; }

private:
    class Relay;
    int checkInput() const;
    void prepareLoginOpertion();
    void finishLogin();
    void loginAnswered(uint64_t identity, bool success);
    void setRevealLook(bool revealed);
    void theme();

    QVariantMap m_account;
    bool m_editing = false;
    QString m_domain;
    AccountManager* m_store = nullptr;
    BackgroundView* m_titleBar = nullptr;
    QLabel* m_lblTitle = nullptr;
    MGPullDownButton* m_popSite = nullptr;
    QLineEdit* m_fieldUser = nullptr;
    QLineEdit* m_fieldPlain = nullptr;
    QLineEdit* m_fieldSecure = nullptr;
    MGHoverButton* m_btnReveal = nullptr;
    QLabel* m_lblTips = nullptr;
    QProgressBar* m_progress = nullptr;
    MGHoverButton* m_btnOk = nullptr;
    MGHoverButton* m_btnCancel = nullptr;
    QTimer* m_timer = nullptr;
    int m_timeoutMs = 30000;
    std::shared_ptr<Relay> m_relay;
    std::shared_ptr<AccountLogin> m_login;
    std::function<void(int)> m_handler;
    bool m_ended = false;
    Saver m_saver;
    bool m_saved = false;
};
