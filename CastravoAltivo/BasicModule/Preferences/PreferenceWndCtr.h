#pragma once

#include "Foundation/CocoaControl/ToolBar/QVToolBarDelegate.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class AccountManager;
class CMMenuItem;
class FSTabIndicator;
class MGCheckButton;
class MGHoverButton;
class MGPullDownButton;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableWidget;
class QVToolBar;
class QVToolBarItem;
class QWidget;
class PreferenceWindow;

// The Preferences window: General, Convert, Download, Accounts and Location tabs over the stored
// settings. Every show reloads the controls; OK stores them (only values a control really shows
// or the user changed), posts "Noticication-Named-Preferences-Update" and closes; Cancel and
// closing reload from storage. "Reset Warnings" and account changes are stored at once. GUI
// thread.
class PreferenceWndCtr : public QObject, public QVToolBarDelegate {
    Q_OBJECT
public:
    // `allowDownload` decides, once at set-up, whether the Download and Accounts tabs and the
    // Download folder row exist. `accounts` is the store of the Accounts tab (the shared one when
    // null); not owned.
    explicit PreferenceWndCtr(std::function<bool()> allowDownload, AccountManager* accounts = nullptr,
                              QObject* parent = nullptr);
    ~PreferenceWndCtr() override;

    QWidget* window() const;
    void showWindow();

    // Test seams: the folder chooser (opens in `folder`, the row's folder now; answers the chosen
    // folder, empty when cancelled) and the count of physical processor cores.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& folder)>;
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    void setPhysicalCoreCount(std::function<int()> count) { m_coreCount = std::move(count); }

    bool allowDownload() const { return m_allowDownload; }
    void setupViewDefault();
    void clickBtnOk();
    void clickBtnCancel();
    // Reloads from storage; the window may close.
    bool windowShouldClose();
    void clickBtnReset();
    void resetWarningChange();
    void clickAddToItunes();
    void downloadSelectionDidChange();
    void toolBarItemChanged(QVToolBarItem* item);
    bool toolBarShouldSelectItem(QVToolBar* bar, QVToolBarItem* item) override;
    void selectIdentifierTabView(int identifier);
    void clickLocationBtnChange(int tag);
    void clickLocationBtnReset(int tag);

    // Accounts tab.
    void reloadAccounts();
    void updateActionView(const QPoint& windowPoint);
    void displayActionViewForRow(int row);
    void clickBtnAddAccount();
    void clickBtnEdtAccount(int row);
    void clickBtnDelAccount(int row);

    // Controls, for the gallery and tests.
    QVToolBar* toolBar() const { return m_toolBar; }
    FSTabIndicator* tabIndicator() const { return m_indicator; }
    QStackedWidget* tabView() const { return m_tabs; }
    MGHoverButton* resetButton() const { return m_btnReset; }
    MGHoverButton* okButton() const { return m_btnOk; }
    MGHoverButton* cancelButton() const { return m_btnCancel; }
    MGHoverButton* resetWarningsButton() const { return m_btnResetWarnings; }
    MGCheckButton* alertSoundBox() const { return m_chkAlertSound; }
    MGPullDownButton* updatePullDown() const { return m_popUpdate; }
    MGPullDownButton* subtitleEncodingPullDown() const { return m_popEncoding; }
    MGCheckButton* sameAsSourceBox() const { return m_chkSameAsSource; }
    MGCheckButton* addToLibraryBox() const { return m_chkAddToItunes; }
    MGCheckButton* chapterMarkersBox() const { return m_chkChapter; }
    MGCheckButton* metadataBox() const { return m_chkMetadata; }
    MGCheckButton* removeRowBox() const { return m_chkRemoveSrc; }
    MGPullDownButton* dvdContentPullDown() const { return m_popDvdContent; }
    MGPullDownButton* convertCountPullDown() const { return m_popConvertCount; }
    MGPullDownButton* downloadCountPullDown() const { return m_popDownloadCount; }
    MGCheckButton* oneClickBox() const { return m_chkOneClick; }
    MGPullDownButton* downloadTypePullDown() const { return m_popDownloadType; }
    MGPullDownButton* qualityPullDown() const { return m_popQuality; }
    MGPullDownButton* subtitleLanguagePullDown() const { return m_popSubtitleLanguage; }
    MGCheckButton* playlistSubtitlesBox() const { return m_chkPlaylistCaptions; }
    MGCheckButton* resumeBox() const { return m_chkResume; }
    MGCheckButton* mergeSubtitlesBox() const { return m_chkMergeSubtitle; }
    QLineEdit* convertFolderField() const { return m_fieldConvertPath; }
    QLineEdit* downloadFolderField() const { return m_fieldDownloadPath; }
    QWidget* downloadFolderRow() const { return m_downloadRow; }
    QWidget* convertFolderRow() const { return m_convertRow; }
    MGHoverButton* locationButton(int tag) const { return m_locationButtons.value(tag); }
    MGHoverButton* addAccountButton() const { return m_btnAddAccount; }
    QTableWidget* accountsTable() const { return m_accountsTable; }
    QWidget* actionView() const { return m_actionView; }
    MGHoverButton* editAccountButton() const { return m_btnEditAccount; }
    MGHoverButton* deleteAccountButton() const { return m_btnDeleteAccount; }
    QWidget* introBox() const { return m_introBox; }
    QList<QLabel*> logoViews() const { return m_logos; }
    // The text the Accounts tab shows in a warning box after a failed save; empty when none.
    QString lastAccountError() const { return m_lastAccountError; }
    // Replaces the sheet with `run` (gets the sheet controller, answers the end code), for tests.
    void setAccountSheetRunner(std::function<int(class AccountEditWndCtrl* sheet)> run) { m_runSheet = std::move(run); }

    // The subtitle languages of the Download tab, in order.
    static QStringList subtitleLanguageCodes();
    static QString languageDisplayName(const QString& code);

private:
    void buildWindow();
    QWidget* buildGeneralTab();
    QWidget* buildConvertTab();
    QWidget* buildDownloadTab();
    QWidget* buildAccountsTab();
    QWidget* buildLocationTab();
    void setDefaultGeneral();
    void setDefaultConvert();
    void setDefaultDownload();
    void setDefaultLocation();
    void saveGeneral();
    void saveConvert();
    void saveDownload();
    void saveLocation();
    void resetConvert();
    void resetDownload();
    // Selects the item of `tag` and remembers whether the stored value could be shown.
    void loadPullDown(MGPullDownButton* button, int64_t tag);
    // Whether OK may store the pull-down's tag: it shows the stored value, or the user changed it.
    bool mayStorePullDown(MGPullDownButton* button) const;
    std::shared_ptr<CMMenuItem> menuItem(const QString& title, int64_t tag);
    QString internalPath(const QString& key, const QString& defaultPath) const;
    void endAccountSheet(AccountEditWndCtrl* sheet, int code, bool editing);
    void saveAccount(const QVariantMap& account, const QString& domain);
    AccountManager& store() const;
    // Stores a sheet's accepted account, so the sheet can say why when it cannot.
    std::function<bool(const QVariantMap&, const QString&, QString*)> saver();

    bool m_allowDownload = true;
    AccountManager* m_accounts = nullptr;
    FolderChooser m_chooseFolder;
    std::function<int()> m_coreCount;
    std::function<int(AccountEditWndCtrl*)> m_runSheet;
    QString m_lastAccountError;

    QPointer<PreferenceWindow> m_window;
    QVToolBar* m_toolBar = nullptr;
    FSTabIndicator* m_indicator = nullptr;
    QStackedWidget* m_tabs = nullptr;
    QHash<int, QWidget*> m_tabForIdentifier;
    MGHoverButton* m_btnReset = nullptr;
    MGHoverButton* m_btnCancel = nullptr;
    MGHoverButton* m_btnOk = nullptr;

    MGCheckButton* m_chkAlertSound = nullptr;
    MGPullDownButton* m_popUpdate = nullptr;
    MGPullDownButton* m_popEncoding = nullptr;
    std::shared_ptr<CMMenuItem> m_defaultEncodingItem;
    MGHoverButton* m_btnResetWarnings = nullptr;

    MGCheckButton* m_chkSameAsSource = nullptr;
    MGCheckButton* m_chkAddToItunes = nullptr;
    MGCheckButton* m_chkChapter = nullptr;
    MGCheckButton* m_chkMetadata = nullptr;
    MGCheckButton* m_chkRemoveSrc = nullptr;
    QLabel* m_lblDvdContent = nullptr;
    MGPullDownButton* m_popDvdContent = nullptr;
    MGPullDownButton* m_popConvertCount = nullptr;

    MGPullDownButton* m_popDownloadCount = nullptr;
    MGCheckButton* m_chkOneClick = nullptr;
    MGPullDownButton* m_popDownloadType = nullptr;
    MGPullDownButton* m_popQuality = nullptr;
    MGPullDownButton* m_popSubtitleLanguage = nullptr;
    MGCheckButton* m_chkPlaylistCaptions = nullptr;
    MGCheckButton* m_chkResume = nullptr;
    MGCheckButton* m_chkMergeSubtitle = nullptr;

    MGHoverButton* m_btnAddAccount = nullptr;
    QTableWidget* m_accountsTable = nullptr;
    QWidget* m_actionView = nullptr;
    MGHoverButton* m_btnEditAccount = nullptr;
    MGHoverButton* m_btnDeleteAccount = nullptr;
    QWidget* m_introBox = nullptr;
    QList<QLabel*> m_logos;

    QWidget* m_convertRow = nullptr;
    QWidget* m_downloadRow = nullptr;
    QLineEdit* m_fieldConvertPath = nullptr;
    QLineEdit* m_fieldDownloadPath = nullptr;
    QHash<int, MGHoverButton*> m_locationButtons;

    // Per pull-down: the tag selected right after loading, and whether it shows the stored value.
    struct Loaded {
        int64_t tag = 0;
        bool shown = true;
    };
    QHash<const MGPullDownButton*, Loaded> m_loaded;
};
