/*
 * Runs the Preferences window, whose widgets hold a draft of the stored settings. setupViewDefault
 * copies the settings into the widgets, OK copies them back, saves and tells the rest of the
 * program, while Cancel and closing load the stored values again. Building the window does not
 * load the settings, so setupViewDefault has to run before OK can be used. The Accounts tab stands
 * apart: its changes go to the account store at once, and Cancel does not undo them. Tabs, toolbar
 * items and Reset are tied together by the same numeric identifiers, 0 to 4.
 */
#include "BasicModule/Preferences/PreferenceWndCtr.h"

#include "BasicModule/FormatSelector/FSTabIndicator.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/AccountManager/AccountEditWndCtrl.h"
#include "BasicModule/Preferences/AccountManager/AccountManager.h"
#include "BasicModule/Preferences/AccountManager/AccountManagerConstants.h"
#include "BasicModule/Preferences/AccountManager/AccountTVC.h"
#include "BasicModule/Preferences/AccountManager/DownloadTableRowView.h"
#include "BasicModule/Preferences/AccountManager/ImageResize.h"
#include "BasicModule/Preferences/AccountManager/SiteIcon.h"
#include "BasicModule/Preferences/DefaultValueConfiger.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManager.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include "Basterra/IM_Logger.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTableWidget>

#include <unistd.h>

namespace {

void paintBackground(QWidget* widget, const ThemeColor& color)
{
    // A plain child widget does not paint its own background by default, so without this the
    // palette colour would not show.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color.color());
    widget->setPalette(palette);
}

QLabel* label(QWidget* parent, const QString& text, const QRect& frame)
{
    auto* field = new QLabel(text, parent);
    QFont font = QApplication::font();
    // The size is set in pixels because the frames are fixed pixel rectangles; a size in points
    // would grow with the screen's resolution and could overflow them.
    font.setPixelSize(13);
    field->setFont(font);
    field->setGeometry(frame);
    QPalette palette = field->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    field->setPalette(palette);
    return field;
}

MGCheckButton* checkBox(QWidget* parent, const QString& title, const QRect& frame)
{
    auto* box = new MGCheckButton(parent);
    box->setCheckBoxStyle(0);
    box->setTitle(title);
    box->setTextColor(ThemeColor::commonTextColor());
    box->setGeometry(frame);
    return box;
}

MGPullDownButton* pullDown(QWidget* parent, const QRect& frame)
{
    auto* button = new MGPullDownButton(parent);
    button->setGeometry(frame);
    return button;
}

MGHoverButton* hoverButton(QWidget* parent, const QString& title, int preset)
{
    auto* button = new MGHoverButton(parent);
    button->setText(title);
    button->setButtonDisplayType(preset);
    return button;
}

void setBool(const QString& key, const MGCheckButton* box)
{
    // State 1 alone counts as checked; any other state is stored as false.
    UserDefaults::standard().setBool(box->state() == 1, key);
}

// Like setBool, but the key keeps an integer, 0 or 1. The load side reads such a key with either
// boolForKey or toInt, so both kinds must stay readable there.
void setInt(const QString& key, const MGCheckButton* box)
{
    UserDefaults::standard().setInteger(box->state() == 1 ? 1 : 0, key);
}

bool writable(const QString& path)
{
    // Asks the system instead of reading permission bits, so read-only mounts and access lists
    // count as well.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace

// The window: closing asks the controller first, and mouse moves over the window reach the
// Accounts tab's hover buttons.
class PreferenceWindow : public CustomTitleBarWindow {
public:
    // The owner is a plain pointer. It stays valid because the controller deletes this window in
    // its own destructor.
    explicit PreferenceWindow(PreferenceWndCtr* owner) : m_owner(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The question has a side effect: windowShouldClose throws the draft away by reloading the
        // widgets. Ignoring the event is what would keep the window open.
        if (m_owner && !m_owner->windowShouldClose()) {
            event->ignore();
            return;
        }
        CustomTitleBarWindow::closeEvent(event);
    }

private:
    PreferenceWndCtr* m_owner;
};

namespace {

// Forwards mouse moves over the accounts table to the controller; leaving the table removes the
// action view.
class HoverFilter : public QObject {
public:
    // The parent given here is the accounts table, so the filter is freed with it.
    HoverFilter(PreferenceWndCtr* owner, QObject* parent) : QObject(parent), m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            auto* view = static_cast<QWidget*>(watched);
            const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The event's position is relative to the viewport, while updateActionView expects
            // window coordinates, so the point is mapped first.
            m_owner->updateActionView(view->mapTo(view->window(), point));
        } else if (event->type() == QEvent::Leave) {
            auto* view = static_cast<QWidget*>(watched);
            // The cursor's position decides, not the event alone: the action view lies inside a
            // row, and hiding it while the pointer is still within the table would pull its
            // buttons away.
            const QPoint inside = view->mapFromGlobal(QCursor::pos());
            if (!view->rect().contains(inside)) {
                m_owner->displayActionViewForRow(-1);
            }
        }
        // The base class answers false, so the table still receives the event after the controller
        // has seen it.
        return QObject::eventFilter(watched, event);
    }

private:
    PreferenceWndCtr* m_owner;
};

constexpr int kWindowWidth = 640;
constexpr int kTabHeight = 360;

} // namespace

// `allowDownload` is asked once, here, and an empty function means yes; a later change of the
// answer has no effect on this window. `accounts` may be null, in which case store() uses the
// shared manager, and it is not deleted here.
PreferenceWndCtr::PreferenceWndCtr(std::function<bool()> allowDownload, AccountManager* accounts, QObject* parent)
    : QObject(parent), m_allowDownload(allowDownload ? allowDownload() : true), m_accounts(accounts)
{
    // The folder chooser and the core counter are kept as replaceable functions, so the click
    // handlers can run without a real dialog or the machine's own core count.
    m_chooseFolder = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getExistingDirectory(parent, QString(), folder, QFileDialog::ShowDirsOnly);
    };
    // The lambda is needed because physicalCoreCount takes a path with a default value, which a
    // bare function pointer would not supply.
    m_coreCount = [] { return DefaultValueConfiger::physicalCoreCount(); };
    buildWindow();
}

PreferenceWndCtr::~PreferenceWndCtr()
{
    // The toolbar is part of the window; cutting the link first keeps it from calling a controller
    // that is being destroyed.
    if (m_toolBar) {
        m_toolBar->setDelegate(nullptr);
    }
    // The window has no parent, so nobody else frees it. The action view goes with it, because it
    // is parked either in the accounts tab or in one of the table's cells.
    delete m_window;
}

QWidget* PreferenceWndCtr::window() const
{
    return m_window;
}

// Brings the window to the front even when it is already open. No settings are read here, so the
// widgets show what was loaded or edited last.
void PreferenceWndCtr::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

std::shared_ptr<CMMenuItem> PreferenceWndCtr::menuItem(const QString& title, int64_t tag)
{
    // The tag is what the pull-downs are selected by and, for several of them, the very number
    // that is stored, so changing a tag changes the meaning of saved settings.
    auto item = CMMenuItem::menuItemWithTitle(title);
    item->setTag(tag);
    return item;
}

void PreferenceWndCtr::buildWindow()
{
    m_window = new PreferenceWindow(this);
    m_window->setWindowTitle(tr("Preferences"));
    WindowCommon::zoomButtonHidden(m_window, true);
    WindowCommon::miniButtonHidden(m_window, true);
    auto* content = new QWidget;
    // Toolbar, line, tabs and bottom bar add up to 48 + 2 + 360 + 56 = 466 pixels; the frames
    // further down repeat these numbers and have to change with them.
    content->setFixedSize(kWindowWidth, 48 + 2 + kTabHeight + 56);
    paintBackground(content, ThemeColor::windowBackgroundColor());

    auto* toolbarView = new QWidget(content);
    toolbarView->setGeometry(0, 0, kWindowWidth, 48);
    paintBackground(toolbarView, ThemeColor::windowBackgroundColor());
    m_toolBar = new QVToolBar(toolbarView);
    m_toolBar->setGeometry(0, 0, kWindowWidth, 48);
    m_toolBar->setDrawSeparateLine(false);
    m_toolBar->setDirectionMode(ToolBarDirectionHorizontal);
    m_toolBar->setIsShowTip(false);
    m_toolBar->setItemSize(QSizeF(80, 48));
    m_toolBar->setItemSpace(0);
    m_toolBar->setDelegate(this);
    QFont font = QApplication::font();
    font.setPixelSize(13);
    // The tag of a row is also the identifier of its tab. The "(n)" titles give translators a
    // separate entry: tr returns the source text when there is no translation, and the comparison
    // then falls back to the plain word so that the marker never reaches the screen.
    const struct {
        int tag;
        QString title;
        bool present;
    } items[] = {
        {0, tr("General"), true},
        {1, tr("Convert(n)") == QStringLiteral("Convert(n)") ? tr("Convert") : tr("Convert(n)"), true},
        {2, tr("Download(n)") == QStringLiteral("Download(n)") ? tr("Download") : tr("Download(n)"), m_allowDownload},
        {3, tr("Accounts"), m_allowDownload},
        {4, tr("Location"), true},
    };
    for (const auto& entry : items) {
        if (!entry.present) {
            continue;
        }
        auto item = std::make_shared<QVToolBarItem>(entry.title);
        item->setLabel(entry.title);
        item->setImagePosition(0);
        item->setImageHorMargin(2);
        item->setLabelColor(ThemeColor::commonTextColor());
        item->setLabelFont(font);
        item->setSelectedFont(font);
        item->setSelectedLabelColor(ThemeColor::controlTextHighlightColor());
        item->setTag(entry.tag);
        item->setAction([this](QVToolBarItem* sender) { toolBarItemChanged(sender); });
        m_toolBar->addItem(item);
    }
    const int count = int(m_toolBar->allBarItem().size());
    if (count > 0) {
        // The items share the full width, which is known only after the absent ones were skipped:
        // five items get 128 pixels each, and three get about 213.
        m_toolBar->setItemSize(QSizeF(double(kWindowWidth) / count, 48));
    }
    // Items are created with their translated title, so the lookup uses the same translated text
    // and not a fixed English word.
    m_toolBar->selectItemWithItemIdentifier(tr("General"));

    auto* lineView = new QWidget(content);
    lineView->setGeometry(0, 48, kWindowWidth, 2);
    paintBackground(lineView, ThemeColor::lineIndicatorBG2());
    m_indicator = new FSTabIndicator(QRect(0, 0, kWindowWidth, 2), uint64_t(count), 0, lineView);
    m_indicator->setColor(ThemeColor::lineIndicatorBG2());
    m_indicator->setIndicatorColor(ThemeColor::lineIndicatorColor2());
    m_indicator->moveToIndex(0, true);

    m_tabs = new QStackedWidget(content);
    m_tabs->setGeometry(0, 50, kWindowWidth, kTabHeight);
    // Every tab is built even when downloads are not allowed. Loading and saving touch the
    // download widgets without a null check, so their pointers must be valid; the toolbar merely
    // offers no way to reach those tabs.
    const std::pair<int, QWidget*> tabs[] = {{0, buildGeneralTab()},
                                             {1, buildConvertTab()},
                                             {2, buildDownloadTab()},
                                             {3, buildAccountsTab()},
                                             {4, buildLocationTab()}};
    for (const auto& [identifier, tab] : tabs) {
        m_tabForIdentifier.insert(identifier, tab);
        m_tabs->addWidget(tab);
    }

    auto* bottomBar = new QWidget(content);
    bottomBar->setGeometry(0, 50 + kTabHeight, kWindowWidth, 56);
    paintBackground(bottomBar, ThemeColor::backgroundColor());
    m_btnReset = hoverButton(bottomBar, tr("Reset"), 2);
    m_btnReset->setGeometry(20, 14, 90, 28);
    m_btnCancel = hoverButton(bottomBar, tr("Cancel"), 2);
    m_btnCancel->setGeometry(kWindowWidth - 220, 14, 90, 28);
    m_btnOk = hoverButton(bottomBar, tr("OK"), 3);
    m_btnOk->setGeometry(kWindowWidth - 110, 14, 90, 28);
    connect(m_btnReset, &QAbstractButton::clicked, this, [this] { clickBtnReset(); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { clickBtnCancel(); });
    connect(m_btnOk, &QAbstractButton::clicked, this, [this] { clickBtnOk(); });
    m_window->setContentView(content);

    // Brings the tab, the indicator and the Reset button into step for General. It needs the
    // members created above, so it cannot move up to where the toolbar is built.
    if (QVToolBarItem* general = m_toolBar->toolBarItemWithTag(0)) {
        toolBarItemChanged(general);
    }
    m_downloadRow->setVisible(m_allowDownload);
    // Hidden but still live: setDefaultConvert and saveConvert go on loading and storing this
    // choice.
    m_lblDvdContent->hide();
    m_popDvdContent->hide();
    // Linux has no system media library: the box is hidden and its stored value left alone.
    m_chkAddToItunes->hide();
    connect(m_chkAddToItunes, &QAbstractButton::clicked, this, [this] { clickAddToItunes(); });
    // The visible folder rows stack from the top.
    int y = 30;
    for (QWidget* row : {m_convertRow, m_downloadRow}) {
        // isHidden is asked because the window is not on screen yet, and isVisible would be false
        // for both rows.
        if (!row->isHidden()) {
            // With both rows visible they land at 30 and 100, each being 70 high.
            row->move(row->x(), y);
            y += row->height();
        }
    }
    reloadAccounts();
}

QWidget* PreferenceWndCtr::buildGeneralTab()
{
    auto* tab = new QWidget;
    m_chkAlertSound = checkBox(tab, tr("Play sound on task finished"), QRect(40, 30, 500, 22));
    label(tab, tr("Check for update:"), QRect(40, 70, 200, 26));
    m_popUpdate = pullDown(tab, QRect(250, 70, 200, 26));
    auto menu = std::make_shared<CMMenu>();
    // The tags 1 to 4 are the stored values. setDefaultGeneral and saveGeneral both check this
    // range, so a new entry needs a change in all three places.
    menu->addItem(menuItem(tr("Never"), 1));
    menu->addItem(menuItem(tr("Every Day"), 2));
    menu->addItem(menuItem(tr("Every Week"), 3));
    menu->addItem(menuItem(tr("Every Month"), 4));
    m_popUpdate->setCmmenu(menu);
    label(tab, tr("Subtitle coding mode:"), QRect(40, 110, 200, 26));
    // Left without a menu here; setDefaultGeneral has LoadSubtitleManager fill it on each load.
    m_popEncoding = pullDown(tab, QRect(250, 110, 260, 26));
    label(tab, tr("Reset all dialog warnings:"), QRect(40, 150, 200, 26));
    m_btnResetWarnings = hoverButton(tab, tr("Reset Warnings"), 1);
    m_btnResetWarnings->setGeometry(250, 150, 140, 26);
    connect(m_btnResetWarnings, &QAbstractButton::clicked, this, [this] { resetWarningChange(); });
    return tab;
}

QWidget* PreferenceWndCtr::buildConvertTab()
{
    auto* tab = new QWidget;
    m_chkSameAsSource = checkBox(tab, tr("Same As Source Folder"), QRect(40, 20, 540, 22));
    m_chkAddToItunes =
        checkBox(tab, tr("Automatically add files to Videos/Music Library after conversion"), QRect(40, 50, 540, 22));
    // Takes the same place as the box above it, which works because buildWindow hides that one.
    // Showing both would need new positions for the rows below.
    m_chkChapter = checkBox(tab, tr("Keep Chapter Markers"), QRect(40, 50, 540, 22));
    m_chkMetadata = checkBox(tab, tr("Keep Media Metadata"), QRect(40, 80, 540, 22));
    m_chkRemoveSrc = checkBox(tab, tr("Remove resource file after conversion"), QRect(40, 110, 540, 22));
    m_lblDvdContent = label(tab, tr("Load contents in a DVD:"), QRect(40, 150, 200, 26));
    m_popDvdContent = pullDown(tab, QRect(250, 150, 200, 26));
    auto dvd = std::make_shared<CMMenu>();
    dvd->addItem(menuItem(tr("Main Movies Only"), 0));
    dvd->addItem(menuItem(tr("All Movies"), 1));
    m_popDvdContent->setCmmenu(dvd);
    auto* split = new QWidget(tab);
    split->setGeometry(40, 150, 560, 1);
    paintBackground(split, ThemeColor::splitterLineColor());
    label(tab, tr("Maximum convert tasks:"), QRect(40, 170, 200, 26));
    m_popConvertCount = pullDown(tab, QRect(250, 170, 120, 26));
    auto count = std::make_shared<CMMenu>();
    // The range matches defaultConvertTaskNumber, which limits the default to 1 to 8, so the
    // default can be found in this menu.
    for (int i = 1; i <= 8; ++i) {
        count->addItem(menuItem(QString::number(i), i));
    }
    m_popConvertCount->setCmmenu(count);
    return tab;
}

QWidget* PreferenceWndCtr::buildDownloadTab()
{
    auto* tab = new QWidget;
    QLabel* countLabel = label(tab, tr("The maximum number of downloading tasks:"), QRect(40, 20, 300, 26));
    // The translated text decides the width, and the menu is placed right after it. right() is the
    // last pixel inside the label, hence the + 1 before the gap of 8: a label at 40 that is 250
    // wide ends at 289, and the menu starts at 298.
    countLabel->adjustSize();
    countLabel->resize(countLabel->width(), 26);
    m_popDownloadCount = pullDown(tab, QRect(countLabel->geometry().right() + 1 + 8, 20, 100, 26));
    auto count = std::make_shared<CMMenu>();
    for (int i = 1; i <= 8; ++i) {
        count->addItem(menuItem(QString::number(i), i));
    }
    m_popDownloadCount->setCmmenu(count);
    m_chkOneClick = checkBox(tab, tr("1-Click Download Mode for YouTube:"), QRect(40, 60, 540, 22));
    label(tab, tr("Download:"), QRect(60, 92, 120, 26));
    m_popDownloadType = pullDown(tab, QRect(190, 92, 160, 26));
    auto type = std::make_shared<CMMenu>();
    for (const auto& [title, tag] : {std::pair{tr("Video"), 0}, std::pair{tr("Audio"), 1}}) {
        auto item = menuItem(title, tag);
        // The list of qualities depends on this choice, so picking an item rebuilds it at once.
        item->setAction([this](CMMenuItem*) { downloadSelectionDidChange(); });
        type->addItem(item);
    }
    m_popDownloadType->setCmmenu(type);
    label(tab, tr("Quality:"), QRect(60, 124, 120, 26));
    m_popQuality = pullDown(tab, QRect(190, 124, 160, 26));
    QLabel* subtitles = label(tab, tr("Subtitles:"), QRect(60, 156, 120, 26));
    subtitles->setToolTip(tr("Subtitles:"));
    m_popSubtitleLanguage = pullDown(tab, QRect(190, 156, 160, 26));
    m_popSubtitleLanguage->setToolTip(tr("Subtitles:"));
    auto languages = std::make_shared<CMMenu>();
    // "None" takes position 0 and moves the languages up by one. saveDownload relies on this when
    // it turns a position back into a code.
    languages->addItem(menuItem(tr("None"), 0));
    const QStringList codes = subtitleLanguageCodes();
    for (int i = 0; i < codes.size(); ++i) {
        // Position and tag are both i + 1: "de" is codes[1] and sits at menu position 2.
        languages->addItem(menuItem(languageDisplayName(codes[i]), i + 1));
    }
    m_popSubtitleLanguage->setCmmenu(languages);
    m_chkPlaylistCaptions = checkBox(tab, tr("Auto download YouTube playlist Subtitles/CC"), QRect(40, 196, 540, 22));
    m_chkResume = checkBox(tab, tr("Automatically resume unfinished tasks on startup"), QRect(40, 226, 540, 22));
    m_chkMergeSubtitle = checkBox(tab, tr("Merge the subtitle/CC to the output video"), QRect(40, 256, 540, 22));
    return tab;
}

QWidget* PreferenceWndCtr::buildAccountsTab()
{
    auto* tab = new QWidget;
    const QString order[] = {kDomainYouTube, kDomainFacebook, kDomainVimeo, kDomainLynda, kDomainNicovideo};
    AccountManager& store = this->store();
    int x = 40;
    for (const QString& domain : order) {
        auto* logo = new QLabel(tab);
        logo->setGeometry(x, 16, 40, 40);
        const auto profile = store.profileForWebsite(domain);
        if (profile) {
            // The icon is drawn at 64 by 64 and scaled down to the label's 40 by 40.
            logo->setPixmap(QPixmap::fromImage(
                ImageResize::imageResize(SiteIcon::iconForSlice(profile->slice()), QSizeF(logo->size()))));
            logo->setToolTip(profile->title());
        }
        m_logos.append(logo);
        // A logo of 40 plus a gap of 12 puts the five logos at 40, 92, 144, 196 and 248.
        x += 52;
    }
    m_btnAddAccount = hoverButton(tab, tr("Add an account"), 3);
    // Measures the translated text first; the button then gets 20 pixels more and is placed from
    // the right. A measured width of 120 gives a button 140 wide at x = 460, ending at 600.
    m_btnAddAccount->adjustSize();
    m_btnAddAccount->setGeometry(kWindowWidth - 40 - (m_btnAddAccount->width() + 20), 20, m_btnAddAccount->width() + 20,
                                 31);
    connect(m_btnAddAccount, &QAbstractButton::clicked, this, [this] { clickBtnAddAccount(); });
    auto* line = new QWidget(tab);
    line->setGeometry(40, 66, kWindowWidth - 80, 1);
    paintBackground(line, ThemeColor::splitterLineColor());

    m_accountsTable = new QTableWidget(0, 1, tab);
    m_accountsTable->setGeometry(40, 76, kWindowWidth - 80, kTabHeight - 96);
    m_accountsTable->horizontalHeader()->hide();
    m_accountsTable->verticalHeader()->hide();
    m_accountsTable->horizontalHeader()->setStretchLastSection(true);
    m_accountsTable->verticalHeader()->setDefaultSectionSize(44);
    m_accountsTable->setShowGrid(false);
    m_accountsTable->setFrameShape(QFrame::NoFrame);
    // Rows cannot be selected, so DownloadTableRowView skips its coloured fill here.
    m_accountsTable->setSelectionMode(QAbstractItemView::NoSelection);
    // A view does not take ownership of its delegate; the parent given here is what frees it.
    m_accountsTable->setItemDelegate(new DownloadTableRowView(m_accountsTable));
    m_accountsTable->setMouseTracking(true);
    // Without tracking, Qt sends mouse moves only while a button is held. The viewport is the
    // widget that receives them, so it needs the setting as well as the filter.
    m_accountsTable->viewport()->setMouseTracking(true);
    m_accountsTable->viewport()->installEventFilter(new HoverFilter(this, m_accountsTable));
    QPalette palette = m_accountsTable->palette();
    palette.setColor(QPalette::Base, ThemeColor::windowBackgroundColor().color());
    m_accountsTable->setPalette(palette);

    // Lies over the table's area and is shown by reloadAccounts while there are no accounts.
    m_introBox = new QWidget(tab);
    m_introBox->setGeometry(40, 96, kWindowWidth - 80, 90);
    paintBackground(m_introBox, ThemeColor::windowBackgroundColor());
    QLabel* intro = label(m_introBox,
                          tr("Add details of your social network accounts and download private videoswhich are shared "
                             "with you, and age restricted videos"),
                          QRect(0, 0, kWindowWidth - 80, 90));
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignCenter);

    // One action view serves all rows. It is moved into the cell under the cursor, and its buttons
    // carry that row's number in their "tag" property.
    m_actionView = new QWidget;
    m_actionView->setFixedSize(96, 30);
    m_btnDeleteAccount = new MGHoverButton(m_actionView);
    m_btnDeleteAccount->setImageName(QStringLiteral("MainSlice"));
    m_btnDeleteAccount->setNormalSliceName(QStringLiteral("Slice-picture-27_"));
    m_btnDeleteAccount->setHoverSliceName(QStringLiteral("Slice-picture-27_"));
    m_btnDeleteAccount->setDownSliceName(QStringLiteral("Slice-picture-29_"));
    m_btnDeleteAccount->setDisableSliceName(QStringLiteral("Slice-picture-29_"));
    m_btnDeleteAccount->setToolTip(tr("Delete"));
    m_btnDeleteAccount->setGeometry(70, 5, 20, 20);
    m_btnEditAccount = hoverButton(m_actionView, tr("Edit"), 2);
    const int editHeight = 22;
    m_btnEditAccount->adjustSize();
    // Grows to the left from a fixed right edge at 64, which leaves 6 pixels before the delete
    // button at 70 whatever the length of the translated word.
    m_btnEditAccount->setGeometry(64 - (m_btnEditAccount->width() + 12), 4, m_btnEditAccount->width() + 12, editHeight);
    // The row is read at the time of the click, not captured here, because it changes as the
    // cursor moves from row to row.
    connect(m_btnEditAccount, &QAbstractButton::clicked, this,
            [this] { clickBtnEdtAccount(m_btnEditAccount->property("tag").toInt()); });
    connect(m_btnDeleteAccount, &QAbstractButton::clicked, this,
            [this] { clickBtnDelAccount(m_btnDeleteAccount->property("tag").toInt()); });
    // The parent is set once the buttons exist, and the view stays hidden until a row is hovered.
    m_actionView->setParent(tab);
    m_actionView->hide();
    return tab;
}

QWidget* PreferenceWndCtr::buildLocationTab()
{
    auto* tab = new QWidget;
    // Odd tags change a folder and even tags reset it: 1 and 2 belong to the download folder, 5
    // and 6 to the converted one. The click handlers test for these numbers. The pointers to
    // members let the loop fill in the controller's own fields.
    const struct {
        QString title;
        QLineEdit** field;
        QWidget** row;
        int change;
        int reset;
    } rows[] = {{tr("Save Converted Files to:"), &m_fieldConvertPath, &m_convertRow, 5, 6},
                {tr("Save Downloaded Files to:"), &m_fieldDownloadPath, &m_downloadRow, 1, 2}};
    int y = 30;
    for (const auto& entry : rows) {
        auto* row = new QWidget(tab);
        // A first position only; buildWindow stacks the rows again once it knows which of them are
        // visible.
        row->setGeometry(0, y, kWindowWidth, 70);
        label(row, entry.title, QRect(40, 0, 400, 22));
        auto* field = new QLineEdit(row);
        field->setGeometry(40, 28, 360, 28);
        // Nothing can be typed, so the text changes through the two buttons and through loading.
        field->setReadOnly(true);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, ThemeColor::textfieldBGColor().color());
        palette.setColor(QPalette::Text, ThemeColor::commonTextColor().color());
        field->setPalette(palette);
        for (int tag : {entry.change, entry.reset}) {
            auto* button = hoverButton(row, tag % 2 == 1 ? tr("Change") : tr("Reset"), 1);
            button->setGeometry(tag % 2 == 1 ? 410 : 500, 28, 84, 28);
            button->setProperty("tag", tag);
            m_locationButtons.insert(tag, button);
            connect(button, &QAbstractButton::clicked, this,
                    [this, tag] { tag % 2 == 1 ? clickLocationBtnChange(tag) : clickLocationBtnReset(tag); });
        }
        *entry.field = field;
        *entry.row = row;
        y += 70;
    }
    return tab;
}

bool PreferenceWndCtr::toolBarShouldSelectItem(QVToolBar*, QVToolBarItem*)
{
    return true;
}

void PreferenceWndCtr::toolBarItemChanged(QVToolBarItem* item)
{
    if (!item) {
        return;
    }
    const int tag = int(item->tag());
    m_indicator->moveToIndex(uint64_t(tag), true);
    // Shown just for Convert and Download, the two tabs that clickBtnReset knows how to reset.
    m_btnReset->setVisible(tag == 1 || tag == 2);
    selectIdentifierTabView(tag);
}

void PreferenceWndCtr::selectIdentifierTabView(int identifier)
{
    // An unknown identifier gives a null pointer, and the current tab then stays as it is.
    QWidget* tab = m_tabForIdentifier.value(identifier);
    if (tab && m_tabs->currentWidget() != tab) {
        m_tabs->setCurrentWidget(tab);
    }
    // Leaving the Accounts tab puts the action view away, so it is not still sitting on an old row
    // when the tab is opened again.
    if (identifier != 3) {
        displayActionViewForRow(-1);
    }
}

// Selects the stored value and remembers what the button shows afterwards and whether the value
// was found. If 12 is stored and the menu ends at 8, `shown` is false, and mayStorePullDown keeps
// OK from overwriting the 12 until the user picks something else.
void PreferenceWndCtr::loadPullDown(MGPullDownButton* button, int64_t tag)
{
    const bool shown = button->selectItemWithTag(tag);
    m_loaded.insert(button, Loaded{button->selectedTag(), shown});
}

bool PreferenceWndCtr::mayStorePullDown(MGPullDownButton* button) const
{
    const Loaded loaded = m_loaded.value(button);
    // Storing is allowed when the stored value was on display, or when the selection has moved
    // since it was loaded.
    return loaded.shown || button->selectedTag() != loaded.tag;
}

// Loads the four tabs that work on a draft. Accounts are left out because their changes are saved
// as they are made.
void PreferenceWndCtr::setupViewDefault()
{
    setDefaultGeneral();
    setDefaultConvert();
    setDefaultDownload();
    setDefaultLocation();
}

void PreferenceWndCtr::setDefaultGeneral()
{
    UserDefaults& defaults = UserDefaults::standard();
    m_chkAlertSound->setState(defaults.boolForKey(KUDKeyGeneralAlertSound) ? 1 : 0);
    const int64_t update = defaults.integerForKey(KUDKeyGeneralCheckForUpdata);
    // A value outside 1 to 4, such as the -1 that saveGeneral can write, is passed on as not found
    // instead of being forced onto an entry.
    loadPullDown(m_popUpdate, update >= 1 && update <= 4 ? update : MGPullDownNotFound);
    LoadSubtitleManager& subtitles = LoadSubtitleManager::shareManager();
    // The menu has to be filled before the selection below can find its entry.
    subtitles.setSubTitleEncodingsMenuForUserDefaultWithButtonEx(m_popEncoding);
    const int64_t encoding = defaults.integerForKey(KUDKeySubtitleDefaultEncoding);
    const bool shown = m_popEncoding->selectItemWithTag(encoding);
    if (!shown) {
        m_popEncoding->selectItemWithTag(-1);
    }
    // Recorded by hand instead of through loadPullDown: `shown` must tell whether the stored
    // encoding was found, while the remembered tag must be the one selected after the fallback to
    // -1. OK then leaves an unknown stored encoding alone.
    m_loaded.insert(m_popEncoding, Loaded{m_popEncoding->selectedTag(), shown});
    m_defaultEncodingItem = m_popEncoding->selectedItem();
    subtitles.clickChangeSubtitleEcodeEx(m_defaultEncodingItem.get());
}

void PreferenceWndCtr::setDefaultConvert()
{
    UserDefaults& defaults = UserDefaults::standard();
    m_chkSameAsSource->setState(defaults.boolForKey(KUDKeyConvertSameAsSource) ? 1 : 0);
    m_chkAddToItunes->setState(defaults.boolForKey(KUDKeyConvertAddFilesToiTunes) ? 1 : 0);
    m_chkChapter->setState(defaults.boolForKey(KUDKeyConvertOpenChapterOfDvd) ? 1 : 0);
    m_chkMetadata->setState(defaults.boolForKey(KUDKeyConvertKeepMediaMetadata) ? 1 : 0);
    m_chkRemoveSrc->setState(defaults.boolForKey(KUDKeyConvertRemoveSrcFileItem) ? 1 : 0);
    // The tag is the stored number itself, 0 for main movies and 1 for all.
    loadPullDown(m_popDvdContent, defaults.integerForKey(KUDKeyConvertExportContent));
    loadPullDown(m_popConvertCount, defaults.integerForKey(KUDKeyConvertTaskNumber));
}

void PreferenceWndCtr::setDefaultDownload()
{
    UserDefaults& defaults = UserDefaults::standard();
    const int64_t count = defaults.integerForKey(kUDKeyMaxDownlingTaskCount);
    // A count below 1 is not a usable setting and is shown as 4, the same number that is
    // registered as the default.
    loadPullDown(m_popDownloadCount, count < 1 ? 4 : count);
    if (count < 1) {
        m_loaded[m_popDownloadCount].shown = true; // shows 4, and OK stores it
    }
    m_chkOneClick->setState(defaults.boolForKey(kUDKeyYouTubeAutoDownloadMode) ? 1 : 0);
    // The format is stored as the menu's title, not as a tag, so it is searched by title; a
    // missing or unknown one falls back to the first entry, Video.
    const int64_t type = m_popDownloadType->indexOfItemWithTitle(defaults.stringForKey(kUDKeyDesiredDownloadFormat));
    m_popDownloadType->selectItemAtIndex(type == MGPullDownNotFound || type < 0 ? 0 : type);
    // Has to follow the choice of type, because the list of qualities is built from it.
    downloadSelectionDidChange();
    const QString code = defaults.stringForKey(kDefaultSubtitleLanguageCode);
    // The stored word is this fixed English one, while the menu entry is translated, so the
    // position is used and not the title.
    if (code == QStringLiteral("None")) {
        m_popSubtitleLanguage->selectItemAtIndex(0);
    } else {
        // The code is turned into the same display name that the menu was built with and then
        // searched by title. A system language outside the list, such as Korean, is not found and
        // ends up at English.
        const QString name = languageDisplayName(code);
        IM_Logger::share().logInfo("defalutLangCode : %s defaultLang : %s", qUtf8Printable(code), qUtf8Printable(name));
        const int64_t index = code.isEmpty() ? MGPullDownNotFound : m_popSubtitleLanguage->indexOfItemWithTitle(name);
        m_popSubtitleLanguage->selectItemAtIndex(
            index == MGPullDownNotFound || index < 0
                ? m_popSubtitleLanguage->indexOfItemWithTitle(languageDisplayName(QStringLiteral("en")))
                : index);
    }
    const QVariant captions = defaults.objectForKey(kUDKeyAutoDownloadYouTubeCaptions);
    // A value that was never stored counts as on; a stored 0 or false turns the box off.
    m_chkPlaylistCaptions->setState(!captions.isValid() || captions.toInt() != 0 ? 1 : 0);
    const QVariant resume = defaults.objectForKey(kUDKeyIsAutoResumeTask);
    m_chkResume->setState(!resume.isValid() || resume.toInt() != 0 ? 1 : 0);
    m_chkMergeSubtitle->setState(defaults.boolForKey(kUDKeyAutoDownloadMergeSubtitle) ? 1 : 0);
}

QString PreferenceWndCtr::internalPath(const QString& key, const QString& defaultPath) const
{
    const QString stored = CommonFunUI::dirForPreferencesKey(key);
    // A stored folder that no longer exists is shown as the default. Nothing is written here, but
    // saveLocation stores the field's text, so a later OK makes the replacement permanent.
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) {
        return stored;
    }
    return defaultPath;
}

void PreferenceWndCtr::setDefaultLocation()
{
    const auto folders = DefaultValueConfiger::defaultFolders();
    for (const auto& [key, path] : folders) {
        // Of the six default folders just these two have a field in the window; the others are
        // passed over.
        if (key == kUDKeyConvertedPath) {
            m_fieldConvertPath->setText(internalPath(key, path));
        } else if (key == kUDKeyDownloadPath) {
            m_fieldDownloadPath->setText(internalPath(key, path));
        }
    }
}

void PreferenceWndCtr::saveGeneral()
{
    UserDefaults& defaults = UserDefaults::standard();
    setBool(KUDKeyGeneralAlertSound, m_chkAlertSound);
    if (mayStorePullDown(m_popUpdate)) {
        const int64_t tag = m_popUpdate->selectedTag();
        // The menu offers 1 to 4; any other tag is stored as -1, which the next load treats as no
        // match.
        defaults.setInteger(tag >= 1 && tag <= 4 ? tag : -1, KUDKeyGeneralCheckForUpdata);
    }
    // The item is tested as well, because a button without a selection has no encoding to store.
    if (mayStorePullDown(m_popEncoding) && m_popEncoding->selectedItem()) {
        defaults.setInteger(m_popEncoding->selectedTag(), KUDKeySubtitleDefaultEncoding);
        m_defaultEncodingItem = m_popEncoding->selectedItem();
    }
}

void PreferenceWndCtr::saveConvert()
{
    UserDefaults& defaults = UserDefaults::standard();
    setBool(KUDKeyConvertSameAsSource, m_chkSameAsSource);
    setBool(KUDKeyConvertAddFilesToiTunes, m_chkAddToItunes);
    setBool(KUDKeyConvertOpenChapterOfDvd, m_chkChapter);
    setBool(KUDKeyConvertKeepMediaMetadata, m_chkMetadata);
    setBool(KUDKeyConvertRemoveSrcFileItem, m_chkRemoveSrc);
    if (mayStorePullDown(m_popDvdContent)) {
        const int64_t tag = m_popDvdContent->selectedTag();
        defaults.setInteger(tag == 1 ? 1 : (tag == 0 ? 0 : -1), KUDKeyConvertExportContent);
    }
    if (mayStorePullDown(m_popConvertCount)) {
        defaults.setInteger(m_popConvertCount->selectedTag(), KUDKeyConvertTaskNumber);
    }
}

void PreferenceWndCtr::saveDownload()
{
    UserDefaults& defaults = UserDefaults::standard();
    const int64_t count = m_popDownloadCount->selectedTag();
    // Two conditions must hold: the user could see or has changed the value, and it differs from
    // what the settings already answer. An untouched count is thus not written again.
    if (mayStorePullDown(m_popDownloadCount) && count != defaults.integerForKey(kUDKeyMaxDownlingTaskCount)) {
        defaults.setInteger(count, kUDKeyMaxDownlingTaskCount);
    }
    setInt(kUDKeyYouTubeAutoDownloadMode, m_chkOneClick);
    // Titles are stored for the format and the quality, and loading searches by title. Renaming a
    // menu entry therefore makes older stored values unknown.
    defaults.setObject(m_popDownloadType->titleOfSelectedItem(), kUDKeyDesiredDownloadFormat);
    defaults.setObject(m_popQuality->titleOfSelectedItem(), KUDKeyDesiredVideoResolution);
    // The position maps back to the code list: 0 is "None", and 2 is codes[1], which is "de". With
    // no valid position the code stays "en".
    const int64_t index = m_popSubtitleLanguage->indexOfSelectedItem();
    const QStringList codes = subtitleLanguageCodes();
    QString code = QStringLiteral("en");
    if (index == 0) {
        code = QStringLiteral("None");
    } else if (index >= 1 && index <= codes.size()) {
        code = codes[int(index - 1)];
    }
    defaults.setObject(code, kDefaultSubtitleLanguageCode);
    IM_Logger::share().logInfo("selectCode : %s %d", qUtf8Printable(code), int(index));
    setBool(kUDKeyAutoDownloadYouTubeCaptions, m_chkPlaylistCaptions);
    setInt(kUDKeyIsAutoResumeTask, m_chkResume);
    setBool(kUDKeyAutoDownloadMergeSubtitle, m_chkMergeSubtitle);
}

void PreferenceWndCtr::saveLocation()
{
    // Both fields are stored as shown. Saving the settings file is left to clickBtnOk, which does
    // it once after the last group.
    CommonFunUI::setDir(m_fieldDownloadPath->text(), kUDKeyDownloadPath, false);
    CommonFunUI::setDir(m_fieldConvertPath->text(), kUDKeyConvertedPath, false);
}

void PreferenceWndCtr::clickBtnOk()
{
    saveGeneral();
    saveConvert();
    saveDownload();
    saveLocation();
    // Comes after every group has been stored, so the file is written once with the complete set,
    // and before the notification, so receivers that read the settings find the new values.
    UserDefaults::standard().synchronize();
    NotificationCenter::defaultCenter().postNotification(kNotificationPreferencesUpdate,
                                                         NotificationCenter::objectRef(this));
    m_window->hide();
}

void PreferenceWndCtr::clickBtnCancel()
{
    // Reloading drops the edits; merely hiding the window would leave them in the widgets for the
    // next OK.
    setupViewDefault();
    m_window->hide();
}

bool PreferenceWndCtr::windowShouldClose()
{
    // Closing from the title bar works like Cancel, and the answer never holds the window open.
    setupViewDefault();
    return true;
}

// Resetting changes the widgets alone. Nothing is stored until OK, so Cancel still brings the
// saved values back.
void PreferenceWndCtr::clickBtnReset()
{
    QWidget* current = m_tabs->currentWidget();
    if (current == m_tabForIdentifier.value(1)) {
        resetConvert();
    } else if (current == m_tabForIdentifier.value(2)) {
        resetDownload();
    }
}

void PreferenceWndCtr::resetConvert()
{
    m_chkAddToItunes->setState(0);
    m_chkChapter->setState(1);
    m_chkMetadata->setState(0);
    m_chkRemoveSrc->setState(0);
    // Position 1 is "All Movies", which agrees with the registered default of 1.
    m_popDvdContent->selectItemAtIndex(1);
    const int cores = m_coreCount ? m_coreCount() : 1;
    m_popConvertCount->selectItemWithTag(cores > 0 ? cores : 1);
}

void PreferenceWndCtr::resetDownload()
{
    m_popDownloadCount->selectItemWithTag(4);
    m_chkOneClick->setState(0);
    m_popDownloadType->selectItemAtIndex(0);
    // Needed after the type was set from code, so that the quality menu belongs to Video again.
    downloadSelectionDidChange();
    // Position 1 is English, since "None" comes first and "en" leads the code list.
    m_popSubtitleLanguage->selectItemAtIndex(1);
    m_chkPlaylistCaptions->setState(1);
    m_chkResume->setState(1);
    m_chkMergeSubtitle->setState(1);
}

// Works on the stored settings directly and saves them at once, so neither OK is needed nor does
// Cancel undo it.
void PreferenceWndCtr::resetWarningChange()
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(true, kUDKeyIsShowQuitWhenTaskRunning);
    defaults.setBool(true, kUDKeyAlertWhenDeleteDownloading);
    defaults.setBool(true, kUDKeyAlertWhenDeleteAllDownloading);
    defaults.setBool(true, KUDKeyShowLoadDVDPreferencesWindow);
    // These flags have the opposite sense: the four above mean "show the question" and are set to
    // true, while these mean "do not remind" and have to be false for the warnings to return.
    for (const QString& key :
         {kDoNotRemindDelete4Converted, kDoNotRemindDeleteAll4Converted, kDoNotRemindDelete4Downloaded,
          kDoNotRemindDelete4Transfer, kDoNotRemindDeleteAll4Transfer}) {
        defaults.setBool(false, key);
    }
    defaults.synchronize();
}

void PreferenceWndCtr::clickAddToItunes()
{
    // No system media library asks for a permission here.
}

void PreferenceWndCtr::downloadSelectionDidChange()
{
    // Position 0 is Video; anything else gets the audio list with its single rate.
    const bool video = m_popDownloadType->indexOfSelectedItem() == 0;
    const QStringList values =
        (video ? QStringLiteral("720,2160,1440,1080,480,360,240") : QStringLiteral("320")).split(QLatin1Char(','));
    auto menu = std::make_shared<CMMenu>();
    int tag = 1;
    for (const QString& value : values) {
        // The unit is part of the title, and the title is what gets stored, for example "1080P" or
        // "320Kbps".
        menu->addItem(menuItem(video ? value + QStringLiteral("P") : value + QStringLiteral("Kbps"), tag++));
    }
    m_popQuality->setCmmenu(nullptr);
    m_popQuality->setCmmenu(menu);
    // Searched after the new menu is in place. A stored "1080P" is found at position 3 of the
    // video list; in the audio list it is missing, and the selection is then left as the new menu
    // has it.
    const int64_t stored =
        m_popQuality->indexOfItemWithTitle(UserDefaults::standard().stringForKey(KUDKeyDesiredVideoResolution));
    if (stored != MGPullDownNotFound && stored >= 0) {
        m_popQuality->selectItemAtIndex(stored);
    }
}

void PreferenceWndCtr::clickLocationBtnChange(int tag)
{
    // Repeats until the user picks a folder that can be written or gives up; an empty answer from
    // the chooser means giving up and leaves the field as it was.
    while (true) {
        QLineEdit* field = tag == 1 ? m_fieldDownloadPath : m_fieldConvertPath;
        const QString folder = m_chooseFolder ? m_chooseFolder(m_window, field->text()) : QString();
        if (folder.isEmpty()) {
            return;
        }
        if (!writable(folder)) {
            MGMessageBox::warning(tr("It seems that you do not have enough privilege to save output files here, "
                                     "please select another one."),
                                  QString(), QString(), tr("OK"), QImage(), m_window->frameGeometry());
            // The field still holds the old folder, so the chooser opens there again.
            continue;
        }
        // Changes the field alone; the new folder is stored when OK is clicked.
        field->setText(folder);
        return;
    }
}

// Puts the default path into the field without storing it. Tag 2 is the download folder, and any
// other tag means the converted one.
void PreferenceWndCtr::clickLocationBtnReset(int tag)
{
    const auto folders = DefaultValueConfiger::defaultFolders();
    const QString key = tag == 2 ? kUDKeyDownloadPath : kUDKeyConvertedPath;
    for (const auto& [folderKey, path] : folders) {
        if (folderKey == key) {
            (tag == 2 ? m_fieldDownloadPath : m_fieldConvertPath)->setText(path);
        }
    }
}

QStringList PreferenceWndCtr::subtitleLanguageCodes()
{
    // The order is part of the contract: the subtitle menu is built from it, saveDownload turns
    // positions back into codes with it, and resetDownload expects "en" first.
    return QStringLiteral("en,de,es-419,es,fr,it,ja,nl,pt").split(QLatin1Char(','));
}

QString PreferenceWndCtr::languageDisplayName(const QString& code)
{
    // The interface language is English while the application ships no translations.
    const QLocale locale(code);
    // QLocale falls back to the C locale for a code it does not know; the code itself is then
    // shown instead of a wrong name.
    if (code.isEmpty() || locale.language() == QLocale::C) {
        return code;
    }
    QString name = QLocale::languageToString(locale.language());
    // The region has to be in the name: "es" and "es-419" share a language, and with equal titles
    // the search in setDefaultDownload could not tell them apart.
    if (code.contains(QLatin1Char('-')) || code.contains(QLatin1Char('_'))) {
        name += QStringLiteral(" (%1)").arg(QLocale::territoryToString(locale.territory()));
    }
    return name;
}

// Accounts tab.

void PreferenceWndCtr::reloadAccounts()
{
    AccountManager& store = this->store();
    // Has to come first. The action view may sit inside a cell, and replacing or removing that
    // cell below would delete it too; this call moves it back to the tab.
    displayActionViewForRow(-1);
    const QStringList domains = store.allWebsites();
    m_accountsTable->setRowCount(int(domains.size()));
    for (int row = 0; row < domains.size(); ++row) {
        auto* cell = new AccountTVC;
        const auto profile = store.profileForWebsite(domains[row]);
        if (profile) {
            cell->imgIcon()->setPixmap(
                QPixmap::fromImage(ImageResize::imageResize(SiteIcon::iconForSlice(profile->slice()), QSizeF(28, 28))));
        }
        cell->lblUser()->setText(store.userNameForWebsite(domains[row])); // no password is read to list
        // The domain travels with the cell, so a click on a row can find its account without
        // relying on the order of the store.
        cell->setObjectValue(domains[row]);
        m_accountsTable->setCellWidget(row, 0, cell);
    }
    m_introBox->setVisible(domains.isEmpty());
    // A site has at most one account, so adding stops once there are as many accounts as sites in
    // the table, which is five.
    m_btnAddAccount->setEnabled(domains.size() < store.numberOfSupportedWebsite());
}

void PreferenceWndCtr::updateActionView(const QPoint& windowPoint)
{
    // Mouse moves and the refreshes after a sheet can arrive while another tab is in front; the
    // table is then not on view and is left alone.
    if (m_tabs->currentWidget() != m_tabForIdentifier.value(3)) {
        return;
    }
    const QPoint inTable = m_accountsTable->viewport()->mapFrom(m_window, windowPoint);
    // rowAt answers -1 below the last row, which hides the action view just as a point outside the
    // table does.
    displayActionViewForRow(m_accountsTable->viewport()->rect().contains(inTable) ? m_accountsTable->rowAt(inTable.y())
                                                                                  : -1);
}

// Shows the edit and delete buttons in the given row, or puts them away when the row is out of
// range or has no cell. Callers pass -1 to put them away.
void PreferenceWndCtr::displayActionViewForRow(int row)
{
    if (!m_actionView) {
        return;
    }
    QWidget* cell = row >= 0 && row < m_accountsTable->rowCount() ? m_accountsTable->cellWidget(row, 0) : nullptr;
    if (!cell) {
        m_actionView->hide();
        // Back to the tab, so that the view does not depend on the life of a cell.
        m_actionView->setParent(m_tabForIdentifier.value(3));
        return;
    }
    // This runs on each mouse move, so the parent is changed only when the row changes. Changing
    // the parent hides a widget, which is why show follows below.
    if (m_actionView->parentWidget() != cell) {
        m_actionView->setParent(cell);
    }
    m_actionView->move(cell->width() - m_actionView->width(), 0);
    // The buttons read this number when clicked, so both must be updated together with the
    // position.
    m_btnEditAccount->setProperty("tag", row);
    m_btnDeleteAccount->setProperty("tag", row);
    m_actionView->show();
    m_actionView->raise();
}

namespace {

QString domainOfRow(QTableWidget* table, int row)
{
    // A row without an account cell gives an empty domain, and the callers take that as a reason
    // to stop.
    auto* cell = qobject_cast<AccountTVC*>(table->cellWidget(row, 0));
    return cell ? cell->objectValue() : QString();
}

} // namespace

// Saves for a sheet that has not done so itself. The remembered error is cleared first, so it
// speaks for this attempt alone, and the list is reloaded after a failure too, so it shows what
// the store really holds.
void PreferenceWndCtr::saveAccount(const QVariantMap& account, const QString& domain)
{
    AccountManager& store = this->store();
    QString error;
    m_lastAccountError.clear();
    if (!store.setAccount(account, domain, &error)) {
        m_lastAccountError = error;
        IM_Logger::share().logError("PreferenceWndCtr: %s", qUtf8Printable(error));
        MGMessageBox::warning(error, QString(), QString(), tr("OK"), QImage(), m_window->frameGeometry());
    }
    reloadAccounts();
}

void PreferenceWndCtr::endAccountSheet(AccountEditWndCtrl* sheet, int code, bool editing)
{
    // Three outcomes: a sheet that saved through its saver needs just a new list; one that did not
    // is saved here, when editing only if something changed; any other code stores nothing.
    if (code == kSheetContinue && sheet->saved()) {
        reloadAccounts();
    } else if (code == kSheetContinue && (!editing || sheet->isAccountChanged())) {
        saveAccount(sheet->account(), sheet->domain());
    }
    // Deleted later, because this can be running inside the sheet's own end callback.
    sheet->deleteLater();
    if (editing) {
        // The list may have been rebuilt under a resting cursor, which sends no mouse move, so the
        // hovered row is worked out again from the cursor's position.
        updateActionView(m_window->mapFromGlobal(QCursor::pos()));
    }
}

AccountManager& PreferenceWndCtr::store() const
{
    return m_accounts ? *m_accounts : AccountManager::sharedAccountManager();
}

std::function<bool(const QVariantMap&, const QString&, QString*)> PreferenceWndCtr::saver()
{
    // Gives the sheet a way to save by itself and get the error text back. The lambda keeps a
    // plain pointer to this controller.
    return [this](const QVariantMap& account, const QString& domain, QString* error) {
        return store().setAccount(account, domain, error);
    };
}

void PreferenceWndCtr::clickBtnAddAccount()
{
    auto* sheet = new AccountEditWndCtrl(m_window);
    // A runner set in advance returns its code at once and gets no saver, so endAccountSheet does
    // the saving. The normal way sets the saver and ends in the callback.
    if (m_runSheet) {
        endAccountSheet(sheet, m_runSheet(sheet), false);
        return;
    }
    sheet->setSaver(saver());
    sheet->runModalAsSheet(true, m_window, [this, sheet](int code) { endAccountSheet(sheet, code, false); });
}

void PreferenceWndCtr::clickBtnEdtAccount(int row)
{
    const QString domain = domainOfRow(m_accountsTable, row);
    if (domain.isEmpty()) {
        return;
    }
    AccountManager& store = this->store();
    auto* sheet = new AccountEditWndCtrl(m_window);
    // This asks the keyring for the password, unlike listing the rows; a site without an account
    // opens an empty sheet.
    sheet->setAccount(store.accountForWebsite(domain).value_or(QVariantMap()));
    sheet->setDomain(domain);
    if (m_runSheet) {
        endAccountSheet(sheet, m_runSheet(sheet), true);
        return;
    }
    sheet->setSaver(saver());
    sheet->runModalAsSheet(true, m_window, [this, sheet](int code) { endAccountSheet(sheet, code, true); });
}

void PreferenceWndCtr::clickBtnDelAccount(int row)
{
    const int answer =
        MGMessageBox::questionTitleDefaultButton(tr("Are you sure want to remove this account?"), QString(),
                                                 tr("Remove"), tr("NO"), QImage(), m_window->frameGeometry());
    // 1 stands for the first button, Remove; any other answer leaves the account alone.
    if (answer != 1) {
        return;
    }
    const QString domain = domainOfRow(m_accountsTable, row);
    if (domain.isEmpty()) {
        return;
    }
    AccountManager& store = this->store();
    QString error;
    m_lastAccountError.clear();
    // Passing no record is what asks the store to remove the account, both its user name and its
    // password.
    if (!store.setAccount(std::nullopt, domain, &error)) {
        m_lastAccountError = error;
        MGMessageBox::warning(error, QString(), QString(), tr("OK"), QImage(), m_window->frameGeometry());
    }
    // Reloaded after a failure as well, when the account is still in the store and its row must
    // stay.
    reloadAccounts();
    updateActionView(m_window->mapFromGlobal(QCursor::pos()));
}
