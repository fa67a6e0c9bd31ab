#pragma once

#include <QWidget>

// A view that can stop taking the mouse: while canResponse() is false neither it nor anything in it
// gets mouse or wheel events (they reach what lies beneath, such as a mask over it). GUI thread.
class ResponseView : public QWidget {
    Q_OBJECT
public:
    explicit ResponseView(QWidget* parent = nullptr);

    bool canResponse() const { return m_canResponse; }
    void setCanResponse(bool canResponse);

private:
    bool m_canResponse = true;
};
