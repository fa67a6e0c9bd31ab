#pragma once

#include <QString>

// One supported download site: its display name and the name of its icon image.
class WebsiteProfile {
public:
    WebsiteProfile(const QString& title, const QString& slice) : m_title(title), m_slice(slice) {}

    QString title() const { return m_title; }
    QString slice() const { return m_slice; }

private:
    QString m_title;
    QString m_slice;
};
