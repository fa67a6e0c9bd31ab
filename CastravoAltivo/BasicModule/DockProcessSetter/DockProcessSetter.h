#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

class QWidget;

// How many conversions of the current run are done, shown over the application's icon as
// "done/total" with a progress bar: the image becomes the windows' icon, the launcher entry gets
// the progress and count (the "com.canonical.Unity.LauncherEntry" signal docks understand), and the
// main window's title carries "done/total" while a run is shown. One instance for the process.
// GUI thread only.
class DockProcessSetter {
public:
    static DockProcessSetter& sharedDockProcessSetter();

    void dockReadyWithTotalTaskNumber(int32_t count);
    void dockAddNumber(int32_t count);
    void dockFinishOneTask();
    void dockFinishOneWithEndWhenAllFinished();
    void dockFinishAllTask();
    void dockEndConvert();
    // Draws and shows `done`/`total`; a total of 0 draws nothing.
    void changeDockIconWithNowNumberTotalNumber(int32_t done, int32_t total);

    int32_t total() const { return m_total; }
    int32_t done() const { return m_done; }
    bool isReady() const { return m_ready; }
    // The icon last drawn (null after the end of a run or before the first).
    QImage dockImage() const { return m_image; }

    // The 128×128 image for `done`/`total` (total > 0).
    static QImage dockImageFor(int32_t done, int32_t total);
    // The bar's width in points for `done`/`total`: a whole number, as an integer division.
    static int barWidth(int32_t done, int32_t total) { return total > 0 ? done * 120 / total : 0; }
    // The application's own icon at 128×128.
    static QImage applicationIcon();
    // Makes it the icon of the application and its windows (at start, and after a run).
    static void showApplicationIcon();
    // The launcher entry's progress (0 to 1) and count, shown; for other tiles than a run's.
    void showLauncherProgressCount(double progress, int64_t count) const { sendLauncherUpdate(progress, count, true); }

    // The object path of the launcher signal, and the application's address in it.
    static inline const QString kLauncherInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
    static QString launcherAppUri();

private:
    DockProcessSetter() = default;
    void showRun(const QImage& image, int32_t done, int32_t total);
    void sendLauncherUpdate(double progress, int64_t count, bool visible) const;
    void setMainWindowTitleSuffix(const QString& suffix);

    int32_t m_total = 0;
    int32_t m_done = 0;
    bool m_ready = false;
    QImage m_image;
    QString m_plainTitle; // the main window's title before a run was shown
};
