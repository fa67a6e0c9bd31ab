#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class IM_ConvertTask;
class QLabel;
class QWidget;
class SearchField;

// The list of converted files (placeholder until the list itself lands).
class ConverteredViewCtrl : public QObject {
    Q_OBJECT
public:
    explicit ConverteredViewCtrl(QObject* parent = nullptr);
    ~ConverteredViewCtrl() override;
    QWidget* view();
    void setStateInfoLable(QLabel* label) { m_label = label; }
    void setSearchFeild(SearchField* field) { m_field = field; }
    void startShowConvertedView() {}
    void addConvertedMediaTask(const std::shared_ptr<IM_ConvertTask>& task);

private:
    QPointer<QWidget> m_view;
    QLabel* m_label = nullptr;
    SearchField* m_field = nullptr;
};
