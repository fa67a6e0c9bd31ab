#pragma once

#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

// The hint a download list shows while it is empty: an illustration and how to start a download.
// It owns its widget (`view()`), built in code. GUI thread.
class IntroduceViewCtrl : public QObject {
    Q_OBJECT
public:
    explicit IntroduceViewCtrl(QObject* parent = nullptr);
    ~IntroduceViewCtrl() override;

    QWidget* view() const;
    // Images and colours of the current theme.
    void theme();

    QLabel* lblTitle() const { return m_lblTitle; }
    QLabel* img2() const { return m_img2; }
    QLabel* lblText2() const { return m_lblText2; }

private:
    void layout();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QWidget> m_view;
    QLabel* m_lblTitle = nullptr;
    QLabel* m_img1 = nullptr;
    QLabel* m_img2 = nullptr;
    QLabel* m_lblText1 = nullptr;
    QLabel* m_lblText2 = nullptr;
};
