#pragma once

#include "Foundation/CocoaControl/TableView/HoverTableView.h"

#include <QImage>
#include <QWidget>

class QLabel;

// The cell of one sub-category: its icon and title; the "-Alt" icon and the highlight colour when
// its row is selected. GUI thread.
class FormatCategoryTCV : public QWidget {
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("category table cell view");

    explicit FormatCategoryTCV(QWidget* parent = nullptr);

    QString iconName() const { return m_iconName; }
    void setIconName(const QString& name);
    QLabel* textField() const { return m_text; }
    QLabel* imageView() const { return m_image; }
    // From "FormatIcons", else "FormatIcons2".
    static QImage iconWithName(const QString& name);
    bool isSelected() const { return m_selected; }
    void setBackgroundStyle(bool selected);

protected:
    virtual QImage iconFor(const QString& name) const { return iconWithName(name); }
    virtual void applyStyle();
    // Colours a text of the cell for the row's state.
    static void colourLabel(QLabel* label, bool selected);

    QLabel* m_image;
    QLabel* m_text;
    QString m_iconName;
    bool m_selected = false;
};
