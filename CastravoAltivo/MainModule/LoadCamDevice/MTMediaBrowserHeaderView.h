#pragma once

#include <QString>
#include <QWidget>

// The clip grid's default section header: the title in grey over a thin line. GUI thread.
class MTMediaBrowserHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit MTMediaBrowserHeaderView(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    // Redraws only for a new title.
    void setTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};
