#pragma once

#include <QLabel>
#include <QUrl>

// A small blue (kSystemBlueColor) label that opens its URL on mouse-up inside it, or with no URL its own text taken
// as an address; only web and mail links open. Not selectable; a long text is truncated in the
// middle. GUI thread.
class UrlLabel : public QLabel {
    Q_OBJECT
public:
    explicit UrlLabel(QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url) { m_url = url; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl m_url;
};
