#pragma once

#include <QObject>

#include <memory>

class MGPullDownButton;
class QDialog;
class QWidget;

// The H.264 profile and level dialog of the encoder settings window, whose advanced button
// stays hidden, so no path of the application opens it. The pop-ups carry the profile and level
// tags of the record. Closing the window ends its modal run. GUI thread.
class ProfileLevelWndCtl : public QObject {
    Q_OBJECT
public:
    ProfileLevelWndCtl();
    ~ProfileLevelWndCtl() override;

    // Builds the window on first use; the pop-ups exist after it.
    void loadWindow();
    QDialog* window() const { return m_window.get(); }
    MGPullDownButton* cbxProfile() const { return m_cbxProfile; }
    MGPullDownButton* cbxLevel() const { return m_cbxLevel; }

    // Placed over `parent` as the help window is; answers the modal result (an abort once closed).
    int runModal(QWidget* parent);

private:
    std::unique_ptr<QDialog> m_window;
    MGPullDownButton* m_cbxProfile = nullptr;
    MGPullDownButton* m_cbxLevel = nullptr;
};
