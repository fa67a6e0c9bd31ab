#include "MainModule/Convert/Convertered/ConverteredViewCtrl.h"

#include <QWidget>

ConverteredViewCtrl::ConverteredViewCtrl(QObject* parent) : QObject(parent) {}

ConverteredViewCtrl::~ConverteredViewCtrl()
{
    delete m_view;
}

QWidget* ConverteredViewCtrl::view()
{
    if (!m_view) {
        m_view = new QWidget;
    }
    return m_view;
}

void ConverteredViewCtrl::addConvertedMediaTask(const std::shared_ptr<IM_ConvertTask>&) {}
