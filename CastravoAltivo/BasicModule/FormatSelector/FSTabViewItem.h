#pragma once

#include <QRectF>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

// One tab of an FSTabView: its title, the tag it is found by, its area (set by the strip) and the
// owner's data. Shared by the strip and its owner; GUI thread.
class FSTabViewItem {
public:
    FSTabViewItem(const QString& lable, int64_t identifier) : m_lable(lable), m_identifier(identifier) {}
    static std::shared_ptr<FSTabViewItem> tabViewItemWithLabel(const QString& lable, int64_t identifier)
    {
        return std::make_shared<FSTabViewItem>(lable, identifier);
    }

    QString lable() const { return m_lable; }
    void setLable(const QString& lable) { m_lable = lable; }
    int64_t identifier() const { return m_identifier; }
    QRectF tabRect() const { return m_tabRect; }
    void setTabRect(const QRectF& rect) { m_tabRect = rect; }
    QVariant userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariant& userInfo) { m_userInfo = userInfo; }

private:
    QString m_lable;
    int64_t m_identifier;
    QRectF m_tabRect;
    QVariant m_userInfo;
};
