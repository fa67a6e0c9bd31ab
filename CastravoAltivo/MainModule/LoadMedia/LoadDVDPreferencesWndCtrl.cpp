/*
 * Shows the choice of titles as a sheet and stores it. beginSheet fills the controls from the user
 * defaults and returns at once, so the outcome comes through the callback kept in m_done. Only
 * loadDVD writes the defaults; reject leaves them as they were. Both take the callback out of
 * m_done before calling it, so each beginSheet is answered at most once.
 */
#include "MainModule/LoadMedia/LoadDVDPreferencesWndCtrl.h"

#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QLabel>

namespace {
QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}
} // namespace

LoadDVDPreferencesWndCtrl::LoadDVDPreferencesWndCtrl(QWidget* parent)
    : QDialog(parent, Qt::Sheet | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("LoadDVDPreferenceWnd"));
    setFixedSize(kWidth, kHeight);
    auto* background = new BackgroundView(this);
    background->setGeometry(rect());
    background->setBackgroundColor(ThemeColor::windowBackgroundColor());

    m_lblLoadDVDFiles = new QLabel(this);
    m_lblLoadDVDFiles->setGeometry(24, 20, kWidth - 48, 20);
    m_radioMain = new MGCheckButton(this);
    m_radioMain->setGeometry(40, 54, 170, 22);
    m_radioAll = new MGCheckButton(this);
    m_radioAll->setGeometry(220, 54, 170, 22);
    m_chkShowWindowAlways = new MGCheckButton(this);
    m_chkShowWindowAlways->setCheckBoxStyle(MGCheckBoxStyleCheckBox);
    m_chkShowWindowAlways->setGeometry(24, kHeight - 44, 200, 22);
    m_btnLoad = new MGHoverButton(this);
    m_btnLoad->setGeometry(kWidth - 24 - 90, kHeight - 46, 90, 26);
    // The two radio cells behave as one matrix: a click selects its cell.
    connect(m_radioMain, &QAbstractButton::clicked, this, [this] { selectTag(0); });
    connect(m_radioAll, &QAbstractButton::clicked, this, [this] { selectTag(1); });
    connect(m_btnLoad, &QAbstractButton::clicked, this, &LoadDVDPreferencesWndCtrl::loadDVD);
    setupTheme();
    localizedControls();
}

LoadDVDPreferencesWndCtrl::~LoadDVDPreferencesWndCtrl()
{
    IM_Logger::share().logError("LoadDVDPreferencesWndCtrl dealloced");
}

void LoadDVDPreferencesWndCtrl::setupTheme()
{
    // Radio style is only the look of the two cells; selectTag is what makes them exclude each
    // other.
    for (MGCheckButton* cell : {m_radioMain, m_radioAll}) {
        cell->setCheckBoxStyle(MGCheckBoxStyleRadio);
        cell->setTextColor(ThemeColor::color_B1B1B1());
    }
}

void LoadDVDPreferencesWndCtrl::localizedControls()
{
    m_lblLoadDVDFiles->setText(localized("Load DVD Files..."));
    QPalette palette = m_lblLoadDVDFiles->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    m_lblLoadDVDFiles->setPalette(palette);
    QFont font = m_lblLoadDVDFiles->font();
    font.setPixelSize(13);
    m_lblLoadDVDFiles->setFont(font);
    m_chkShowWindowAlways->setTitle(localized("Don't show again"));
    m_chkShowWindowAlways->setTextColor(ThemeColor::color_E1E1E1());
    m_chkShowWindowAlways->setState(0);
    m_btnLoad->setButtonDisplayType(3);
    m_btnLoad->setText(localized("Load"));
    m_radioMain->setTitle(localized("Main Movies Only"));
    m_radioAll->setTitle(localized("All Movies"));
}

// Writes both cells each time, so one is on and the other off, and a click on the cell already on
// cannot leave the pair empty. Any tag but 0 means all movies.
void LoadDVDPreferencesWndCtrl::selectTag(int tag)
{
    m_radioMain->setState(tag == 0 ? 1 : 0);
    m_radioAll->setState(tag == 0 ? 0 : 1);
}

int LoadDVDPreferencesWndCtrl::selectedTag() const
{
    // Reads only the second cell, which is enough because selectTag keeps the two opposite.
    return m_radioAll->state() == 1 ? 1 : 0;
}

void LoadDVDPreferencesWndCtrl::beginSheet(QWidget* parentWindow, std::function<void(bool)> done)
{
    m_done = std::move(done);
    if (parentWindow && parentWidget() != parentWindow) {
        // The flags are passed along because setParent without them would clear the window flags
        // and make the sheet a plain child widget.
        setParent(parentWindow, windowFlags());
    }
    // The sheet can be shown again, so a tick left from the last time is removed.
    m_chkShowWindowAlways->setState(0);
    // Any stored number other than 0 selects "All Movies": a stored 2 gives tag 1, and Load would
    // then write 1.
    selectTag(UserDefaults::standard().integerForKey(KUDKeyConvertExportContent) == 0 ? 0 : 1);
    setWindowModality(Qt::WindowModal);
    open();
}

void LoadDVDPreferencesWndCtrl::loadDVD()
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setInteger(selectedTag(), KUDKeyConvertExportContent);
    // The sense is reversed: the box says "don't show", the key says "show", so a ticked box
    // stores false.
    defaults.setBool(m_chkShowWindowAlways->state() != 1, KUDKeyShowLoadDVDPreferencesWindow);
    defaults.synchronize();
    // Emptied before the call, so the callback may begin the sheet again without its new m_done
    // being wiped afterwards. The sheet is already hidden when it runs.
    auto done = std::move(m_done);
    m_done = nullptr;
    hide();
    setResult(QDialog::Accepted);
    if (done) {
        done(true);
    }
}

// Reached by Escape and, through QDialog's close handling, when the visible sheet is closed. The
// callback runs after the base class has hidden the sheet, and a missing one is skipped.
void LoadDVDPreferencesWndCtrl::reject()
{
    auto done = std::move(m_done);
    m_done = nullptr;
    QDialog::reject();
    if (done) {
        done(false);
    }
}
