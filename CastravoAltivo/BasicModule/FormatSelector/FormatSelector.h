#pragma once

#include "BasicModule/FormatSelector/EnCodecParamsManagerDelegate.h"
#include "BasicModule/FormatSelector/FormatSelectViewCtrlDelegate.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <memory>

class EnCodecParamsManager;
class FormatSelectorDelegate;
class NSWindowEx;
class QWidget;

// The one output-format picker: a frameless window popped up over the caller's window with the
// format list view, reporting the picked format to its delegate. It owns the parameter manager
// that creates, edits and deletes custom formats. GUI thread.
class FormatSelector : public QObject,
                       public FormatSelectViewCtrlDelegate,
                       public EnCodecParamsManagerDelegate,
                       public EnCodecParamsManagerCustomFormatListener {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;

    static FormatSelector& sharedFormatSelector();

    FormatSelectorDelegate* delegate() const { return m_delegate; }
    // Not owned; every caller sets itself before popping the selector up.
    void setDelegate(FormatSelectorDelegate* delegate) { m_delegate = delegate; }
    int32_t formatID() const { return m_formatID; }
    void setFormatID(int32_t formatID);

    // Shows the selector with its top-left corner at `point` (global) over `window`, or dismisses
    // it when it is shown.
    void popupAtLocation(const QPoint& point, QWidget* window);
    // Fades out and closes; returns when the window has closed.
    void dismiss();

    bool isShown() const { return m_show; }
    bool canDidmiss() const { return m_canDidmiss; }
    NSWindowEx* window() const { return m_window; }
    EnCodecParamsManager& enCodecParamsManager() { return *m_enCodecParamsManager; }

    // The list view's side.
    void selectedSubCategoryID(int32_t formatID) override;
    void editSubCategoryItemID(int32_t formatID, bool isAudio) override;
    void deleteCustomSubItemID(int32_t removed, int32_t defaultID) override;

    // The parameter manager's side.
    void beginAddCustomFormat() override;
    void endAddCustomFormat() override;
    // OK in the settings window: the edited format and record go to the delegate as a pick would.
    void changedCurrentParam(const std::shared_ptr<FormatItem>& format) override;
    void addCustomFormatSuccessed(int32_t formatID) override;
    void addCustomFormatFailed(const EncFormatMgrError& error) override;
    QString defaultVideoFourCC() override { return {}; }
    QString defaultAudeoFourCC() override { return {}; }

    // The folder a failed save may be repaired in: "Ostrelle" under the user's data folder.
    static QString supportFolder();
    // Gives the owner read and write (and search on folders) on the user's own entries under
    // `folder`, links not followed; returns the entries of other owners, left alone.
    static QStringList repairSupportFolder(const QString& folder);

private:
    FormatSelector();
    ~FormatSelector() override;
    void show(const QPoint& point, QWidget* parentWindow);
    void windowDidResignKey();

    QPointer<NSWindowEx> m_window;
    std::unique_ptr<EnCodecParamsManager> m_enCodecParamsManager;
    FormatSelectorDelegate* m_delegate = nullptr;
    bool m_canDidmiss = true;
    bool m_show = false;
    int32_t m_formatID = 0;
};
