#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>

class QLabel;
class QWidget;

// The controller of a tip text shown in a pop-over: one multi-line label. It owns its view until
// the view is given a parent. GUI thread.
class TipsViewCtrl : public QObject {
    Q_OBJECT
public:
    explicit TipsViewCtrl(QObject* parent = nullptr);
    ~TipsViewCtrl() override;

    QWidget* view() const { return m_view; }
    QLabel* lblTips() const { return m_lblTips; }

    void setTips(const QString& text);
    // The size the label's text needs.
    QSizeF tipsSize() const;
    // Shows `text` in a transient pop-up (closed by the next click anywhere) sized to the text
    // plus 8 points, standing on the top edge of `sender`.
    void showTransientAbove(QWidget* sender, const QString& text);

private:
    QPointer<QWidget> m_view;
    QLabel* m_lblTips = nullptr;
};
