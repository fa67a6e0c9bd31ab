#pragma once

#include <QLabel>

// An image that opens its address when clicked, through CommonFunUI::openURL (web and mail links
// only); the pointing hand shows over it. An empty address makes a click do nothing. GUI thread.
class ClickImageView : public QLabel {
    Q_OBJECT
public:
    explicit ClickImageView(QWidget* parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_url;
};
