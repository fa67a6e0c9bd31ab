#pragma once

#include "MainModule/ToolBox/MetaData/CustomTokenFieldCell.h"
#include "MainModule/ToolBox/MetaData/TSTTextGrowth.h"

#include <QStringList>

// A growing token field: its text holds the tokens separated by "|". While it is edited it shows
// that text; otherwise it draws the tokens as rounded lozenges and grows to fit them. GUI thread.
class TSTTokenGrowth : public TSTTextGrowth {
    Q_OBJECT
public:
    static constexpr QChar kTokenizingCharacter = QLatin1Char('|');

    explicit TSTTokenGrowth(const QRect& frame, QWidget* parent = nullptr);

    // The tokens, blank ones left out.
    QStringList objectValue() const;
    void setObjectValue(const QStringList& tokens);
    CustomTokenFieldCell& cell() { return m_cell; }

    QSizeF intrinsicContentSize1() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CustomTokenFieldCell m_cell;
};
