#pragma once

#include "BasicModule/FormatSelector/FSTabViewDelegate.h"
#include "BasicModule/FormatSelector/FormatSelectorContent.h"
#include "Foundation/CocoaControl/TableView/NSTableViewExt.h"

#include <QList>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class BackgroundView;
class FSTabView;
class FormatCategory;
class FormatDetailTCV;
class FormatItem;
class FormatSelectViewCtrlDelegate;
class HoverTableView;
class MGHoverButton;
class QLabel;
class QSplitter;
class QStandardItemModel;
class SearchField;
class ZRKBox;

// The refusal shown when a format's codec is missing: header (first and second line), the third
// line and its link, over `parent` at 50 % across and 62 % down.
struct FormatCodecWarning {
    QString header;
    QString textC;
    QString link;
};

// The content of the format selector: category tabs headed by Recently, the sub-categories, the
// formats of the selected one, a search field, Create Custom, and the note when a search finds
// nothing. It checks a clicked format's codec before telling its delegate. GUI thread.
class FormatSelectViewCtrl : public FormatSelectorContent, public FSTabViewDelegate, public ExtendedTableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kInspectorWidth = 148;
    static constexpr int kBottomBarHeight = 48;

    explicit FormatSelectViewCtrl(QObject* parent = nullptr);
    ~FormatSelectViewCtrl() override;

    QWidget* view() override { return m_view; }
    void setFormatItemID(int32_t formatID) override;
    void setDelegate(FormatSelectViewCtrlDelegate* delegate) override { m_delegate = delegate; }
    // The selected format, -1 for none.
    int32_t formatID() const;

    // Replaceable machine answers: the format's codec check (0 or 4097 to 4099) and whether a VLC
    // player is installed; empty restores the real ones.
    static void setCodecAnswer(std::function<int(const FormatItem&)> answer);
    static void setVlcInstalledTest(std::function<bool()> test);
    // Shows a refusal; empty restores the application's warning box.
    static void setWarningPresenter(std::function<void(const FormatCodecWarning&, QWidget* parent)> presenter);

    void willSelectedFormatItem(const std::shared_ptr<FormatItem>& format, bool* isAllow);
    bool isAllowRiskCodeImport() const { return true; }

    // Actions.
    void addCustom();
    void updateFilter();
    void setAsRecently();
    // Writes the catalogue's category tree to the file named by the setting formatExportPathKey();
    // false, and nothing written, when the setting is empty or the write fails.
    bool exportConfig();
    static QString formatExportPathKey();
    void modify(FormatDetailTCV* cell);
    void deleteCustom(FormatDetailTCV* cell);
    void deleteRecently(FormatDetailTCV* cell);

    void setSelectedCategory(const std::shared_ptr<FormatCategory>& category);
    void setSelectedSubCategory(const std::shared_ptr<FormatCategory>& subCategory);
    void setSelectedFormatItem(const std::shared_ptr<FormatItem>& format);

    // Parts, for the owner and tests.
    FSTabView* tabview() const { return m_tabview; }
    QSplitter* splitView() const { return m_splitView; }
    SearchField* filter() const { return m_filter; }
    HoverTableView* tblvCategoryList() const { return m_tblvCategoryList; }
    HoverTableView* tblvFormatList() const { return m_tblvFormatList; }
    MGHoverButton* btnAddCustom() const { return m_btnAddCustom; }
    BackgroundView* bottomBar() const { return m_bottomBar; }
    ZRKBox* theShadow() const { return m_theShadow; }
    QWidget* noteView() const { return m_noteView; }
    QLabel* lblNote() const { return m_lblNote; }
    bool collapsed() const { return m_collapsed; }
    std::shared_ptr<FormatCategory> selectedCategory() const { return m_selectedCategory; }
    std::shared_ptr<FormatCategory> selectedSubCategory() const { return m_selectedSubCategory; }
    const QList<std::shared_ptr<FormatItem>>& formatItemList() const { return m_formatItemList; }
    const QList<std::shared_ptr<FormatCategory>>& subCategoryList() const { return m_subCategoryList; }
    // The texts of a format row: name, size and encoders.
    QStringList formatTexts(const FormatItem& format) const;

    // Case- and accent-insensitive substring test.
    static bool titleContains(const QString& title, const QString& text);

    void tabviewDidSelectItem(FSTabView* tabView, FSTabViewItem* item) override;
    void tableViewDidClickedRow(NSTableViewExt* table, int row) override;

private:
    void buildView();
    void applyTheme();
    void toggleRecently(bool recently);
    bool isRealCategory() const;
    void reloadCategoryList();
    void reloadFormatList();
    void updateShownState();
    void syncSelectedStyles(HoverTableView* table);
    void selectRow(HoverTableView* table, int row);
    void layoutOverlay();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* m_view = nullptr;
    FSTabView* m_tabview = nullptr;
    QSplitter* m_splitView = nullptr;
    QWidget* m_inspectorView = nullptr;
    SearchField* m_filter = nullptr;
    BackgroundView* m_bottomBar = nullptr;
    HoverTableView* m_tblvCategoryList = nullptr;
    HoverTableView* m_tblvFormatList = nullptr;
    QStandardItemModel* m_categoryModel = nullptr;
    QStandardItemModel* m_formatModel = nullptr;
    MGHoverButton* m_btnAddCustom = nullptr;
    ZRKBox* m_theShadow = nullptr;
    QWidget* m_noteView = nullptr;
    QLabel* m_lblNote = nullptr;
    QLabel* m_imgNote = nullptr;

    QList<std::shared_ptr<FormatCategory>> m_categories;
    std::shared_ptr<FormatCategory> m_selectedCategory;
    std::shared_ptr<FormatCategory> m_selectedSubCategory;
    std::shared_ptr<FormatItem> m_selectedFormatItem;
    FormatSelectViewCtrlDelegate* m_delegate = nullptr;
    bool m_collapsed = false;
    int m_lastExpandedWith = kInspectorWidth;
    QList<std::shared_ptr<FormatItem>> m_formatItemList;
    QList<std::shared_ptr<FormatCategory>> m_subCategoryList;
    bool m_reloading = false;
};
