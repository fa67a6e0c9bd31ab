#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AboutWindowCtrl;
class PreferenceWndCtr;
class QMenuBar;
class QWidget;

// The application delegate. The remote switches: each is asked once per run (safely under
// concurrent first calls) and its answer kept.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The download switch: true withholds downloading and the metadata features. The first call
    // waits for the answer, at most the request's time-out (30 s unless set); no address, a
    // failure or a time-out leave it off.
    bool riskSwitchState();
    // Fetches `address` on a worker thread and calls `block` there with the address after the
    // redirects when the answer is 200, else with GolobFun::kResponseErrorText.
    void krnRequestString(const QString& address, std::function<void(const QString&)> block);
    // Whether media with patent-risk codecs may be imported; no address allows it, a failed
    // request does not.
    bool isAllowRiskCodeImport();

    // The Info.plist's display name when it names the brand already, else "Ostrelle <name>".
    QString fullProductName() const;
    static QString fullProductNameFor(const QString& displayName);
    // The main menu: the application, Edit, Window and Help menus with their actions; the items
    // the product does not offer here are hidden. The caller owns the bar.
    QMenuBar* createMainMenu(QWidget* mainWindow);
    // Sets the application menu's title to fullProductName.
    void changeMainMenuProductDisplayName(QMenuBar* menu) const;
    // A main-menu title for `text`: "&" stays a character, not a keyboard mnemonic.
    static QString menuTitle(const QString& text);
    // Makes the About window once and shows it, opening over the main window.
    void clickAboutMenuItem();
    AboutWindowCtrl* about() const { return m_about.get(); }
    // Makes the Preferences window once, reloads it from the settings and shows it, opening over
    // the main window.
    void clickPreferencesMenuItem();
    PreferenceWndCtr* preferences() const { return m_preferences.get(); }
    // The "Uninstall Virtual Sound Card" item may be chosen only while nothing records and the
    // card is there.
    static bool canUninstallSoundCard(bool isRecording);
    // Asks first, then removes the card and says how it went; true when it was removed.
    bool uninstallSoundCard();

    // Whether names on the file system holding `path` are case-sensitive; none when unknown.
    static std::optional<bool> volumeIsCaseSensitive(const QString& path);

    // The text a final address holds when the download switch is on.
    static inline const QString kRiskOnMarker = QStringLiteral("/002/877/on.json");

private:
    // Centres a window that is not up yet over the main window.
    static void centreOverMainWindow(QWidget* window);

    std::unique_ptr<AboutWindowCtrl> m_about;
    std::unique_ptr<PreferenceWndCtr> m_preferences;
    std::once_flag m_riskOnce;
    bool m_riskState = false;
    std::once_flag m_importOnce;
    bool m_allowRiskCodeImport = true;
};
