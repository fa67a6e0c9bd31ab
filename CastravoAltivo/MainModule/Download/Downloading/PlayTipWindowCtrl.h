/*
 * Declares a tip window and the delegate it reports to. The owner fills in the widgets through the
 * accessors, sets a delegate and shows the window; a click then reaches the delegate through
 * cancelOpration or playOpration.
 */
#pragma once

#include <QObject>
#include <QPointer>

class PlayTipWindowCtrl;
class QAbstractButton;
class QDialog;
class QLabel;

// Told how the play tip ended; both optional. GUI thread.
class PlayTipWindowCtrlDelegate {
public:
    virtual ~PlayTipWindowCtrlDelegate() = default;
    virtual void cancelWillEndPlay(QDialog* window) { (void)window; }
    virtual void resumeWillPlay(QDialog* window) { (void)window; }
};

// A play-or-cancel tip window; nothing in the application makes one. GUI thread.
class PlayTipWindowCtrl : public QObject {
    Q_OBJECT
public:
    explicit PlayTipWindowCtrl(QObject* parent = nullptr);
    ~PlayTipWindowCtrl() override;

    QDialog* window() const { return m_window; }
    QLabel* lblTip() const { return m_lblTip; }
    // Its state is not read or stored by this class.
    QAbstractButton* checkBtn() const { return m_checkBtn; }
    QAbstractButton* cancelBtn() const { return m_cancelBtn; }
    QAbstractButton* playBtn() const { return m_playBtn; }
    // Not owned.
    PlayTipWindowCtrlDelegate* delegate() const { return m_delegate; }
    // Must be cleared or outlive this object, because the pointer is used at each click.
    void setDelegate(PlayTipWindowCtrlDelegate* delegate) { m_delegate = delegate; }

    void cancelOpration();
    void playOpration();

private:
    // Becomes null if the window is destroyed elsewhere.
    QPointer<QDialog> m_window;
    QLabel* m_lblTip = nullptr;
    QAbstractButton* m_checkBtn = nullptr;
    QAbstractButton* m_cancelBtn = nullptr;
    QAbstractButton* m_playBtn = nullptr;
    PlayTipWindowCtrlDelegate* m_delegate = nullptr;
};
