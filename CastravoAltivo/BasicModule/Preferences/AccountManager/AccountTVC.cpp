#include "BasicModule/Preferences/AccountManager/AccountTVC.h"

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QHBoxLayout>
#include <QLabel>

AccountTVC::AccountTVC(QWidget* parent) : QWidget(parent)
{
    m_imgIcon = new QLabel(this);
    m_imgIcon->setFixedSize(28, 28);
    m_lblUser = new QLabel(this);
    // A style sheet, because the table's own palette would otherwise win inside a cell.
    m_lblUser->setStyleSheet(QStringLiteral("color: %1").arg(ThemeColor::commonTextColor().color().name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(12);
    layout->addWidget(m_imgIcon);
    layout->addWidget(m_lblUser, 1);
}
