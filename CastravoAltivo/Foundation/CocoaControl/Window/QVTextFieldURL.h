#pragma once

#include <QLabel>

struct WarningBoxParameter;

// The warning box's link line: a release inside it opens its address (web and mail links only,
// through CommonFunUI::openURL) and, when so set, hides the box. GUI thread.
class QVTextFieldURL : public QLabel {
    Q_OBJECT
public:
    explicit QVTextFieldURL(QWidget* parent = nullptr);

    // Takes the record's str_url_c and bClickURLtoClose.
    void setParameter(const WarningBoxParameter& parameter);
    QString url() const { return m_url; }
    bool isClickToClose() const { return m_clickToClose; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_url;
    bool m_clickToClose = false;
};
