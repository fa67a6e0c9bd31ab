#pragma once

#include <QWidget>

class QLabel;

// The cell of one account row: the site's icon and the user name; the site's domain is the
// cell's object value.
class AccountTVC : public QWidget {
    Q_OBJECT
public:
    explicit AccountTVC(QWidget* parent = nullptr);

    QLabel* lblUser() const { return m_lblUser; }
    QLabel* imgIcon() const { return m_imgIcon; }
    QString objectValue() const { return m_objectValue; }
    void setObjectValue(const QString& value) { m_objectValue = value; }

private:
    QLabel* m_lblUser = nullptr;
    QLabel* m_imgIcon = nullptr;
    QString m_objectValue;
};
