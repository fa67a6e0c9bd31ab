#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QDialog;
class QLabel;
class QWidget;

// The help window of the encoder settings window: what "Smart Fit" and "Create Custom" mean.
// Made for one showing; closing the window ends its modal run. GUI thread.
class QuestionMaskWndCtl : public QObject {
    Q_OBJECT
public:
    // The modal loop's answer when a window of this kind is closed.
    static constexpr int kModalAbort = -1001;

    QuestionMaskWndCtl();
    ~QuestionMaskWndCtl() override;

    QDialog* window() const { return m_window.get(); }
    QLabel* questionSmartFit() const { return m_questionSmartFit; }
    QLabel* keySmartFit() const { return m_keySmartFit; }
    QLabel* questionCustom() const { return m_questionCustom; }
    QLabel* keyCustom() const { return m_keyCustom; }

    // Placed over `parent` (when given) and run modally; answers kModalAbort once closed.
    int runModal(QWidget* parent);

    // Keeps the window's size and puts it horizontally centred on `parent`, its top 30 points
    // below the parent's top edge.
    static void placeBelowParentTop(QWidget* window, const QWidget* parent);

private:
    std::unique_ptr<QDialog> m_window;
    QLabel* m_questionSmartFit = nullptr;
    QLabel* m_keySmartFit = nullptr;
    QLabel* m_questionCustom = nullptr;
    QLabel* m_keyCustom = nullptr;
};
