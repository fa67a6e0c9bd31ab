#pragma once

#include <QDialog>

#include <functional>

class MGCheckButton;
class MGHoverButton;
class QLabel;

// The sheet that asks, before a disc loads, for its main movie only or all its titles, stored
// under "ConvertExportContent"; its "Don't show again" box stores NO under
// "ShowLoadDVDPreferencesWindow". Window-modal over the loader's parent window. GUI thread.
class LoadDVDPreferencesWndCtrl : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 160;

    explicit LoadDVDPreferencesWndCtrl(QWidget* parent = nullptr);
    ~LoadDVDPreferencesWndCtrl() override;

    // Shows the sheet with the stored choice and the box off; `done` hears true after Load and
    // false when the sheet was dismissed otherwise.
    void beginSheet(QWidget* parentWindow, std::function<void(bool load)> done);
    // The Load button's action.
    void loadDVD();

    QLabel* lblLoadDVDFiles() const { return m_lblLoadDVDFiles; }
    // Column 0 "Main Movies Only" (tag 0), column 1 "All Movies" (tag 1).
    MGCheckButton* radioCell(int tag) const { return tag == 0 ? m_radioMain : m_radioAll; }
    int selectedTag() const;
    MGCheckButton* chkShowWindowAlways() const { return m_chkShowWindowAlways; }
    MGHoverButton* btnLoad() const { return m_btnLoad; }

protected:
    void reject() override;

private:
    void setupTheme();
    void localizedControls();
    void selectTag(int tag);

    QLabel* m_lblLoadDVDFiles = nullptr;
    MGCheckButton* m_radioMain = nullptr;
    MGCheckButton* m_radioAll = nullptr;
    MGCheckButton* m_chkShowWindowAlways = nullptr;
    MGHoverButton* m_btnLoad = nullptr;
    std::function<void(bool)> m_done;
};
