#pragma once

#include "BasicModule/FormatSelector/FormatDetailTCV.h"

// A format cell of the Recently list, with the name of the format's sub-category. GUI thread.
class RecentlyTCV : public FormatDetailTCV {
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("recently table cell view");

    explicit RecentlyTCV(QWidget* parent = nullptr);
    QLabel* lblCategory() const { return m_lblCategory; }

protected:
    void applyStyle() override;

private:
    QLabel* m_lblCategory = nullptr;
};
