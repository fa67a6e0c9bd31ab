#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

class BackgroundView;
class QLabel;
class QWidget;

// What the three stream panels share: a separator, the stream label ("Video Stream#1") and
// label/value pairs, and the panel's text for the clipboard. The panel owns its view, also once
// the view is placed in a window, so panels are removed before their window goes. GUI thread.
class StreamInfoViewCtrl : public QObject {
    Q_OBJECT
public:
    ~StreamInfoViewCtrl() override;

    QWidget* view() const { return m_view.get(); }
    BackgroundView* splitLine1() const { return m_splitLine1; }
    QLabel* streamLabel() const { return m_streamLabel; }
    QLabel* label(int pair) const { return m_labels.value(pair); }
    QLabel* value(int pair) const { return m_values.value(pair); }
    int pairCount() const { return int(m_labels.size()); }

    // Places the view in its window (a frame in the information view) and fits the separator.
    void setFrame(const QRect& frame);
    // The stream label: the kind with the index plus 1.
    void setStreamInfoIndex(int index);
    // The stream label, then "label value" per pair, each line ending with a line break.
    QString getStreamInfo() const;

protected:
    // `kind` is the untranslated stream kind; `labels` the untranslated pair labels in order.
    StreamInfoViewCtrl(const char* kind, const QList<const char*>& labels);
    void setValue(int pair, const QString& text);

private:
    const char* m_kind;
    std::unique_ptr<QWidget> m_view;
    BackgroundView* m_splitLine1 = nullptr;
    QLabel* m_streamLabel = nullptr;
    QList<QLabel*> m_labels;
    QList<QLabel*> m_values;
};
