#pragma once

#include <QString>

class QWidget;

// What qv_show_warningbox shows and how: where the box goes, how it closes and its texts.
struct WarningBoxParameter {
    // The window to place the box on (not owned); null places it on the main screen.
    QWidget* ParentWin = nullptr;
    // The box's centre as fractions of the parent's (or screen's) width from its left edge and
    // of its height from its bottom edge.
    float position_x = 0.5f;
    float position_y = 0.5f;
    // Hide the box when it stops being the active window.
    bool bResignClose = false;
    // Hide the box once its link has been opened.
    bool bClickURLtoClose = false;
    QString str_title;
    QString str_header;
    QString str_text_a;
    QString str_text_b;
    // Shown as a link when str_url_c is set.
    QString str_text_c;
    // Opened by the third line and by the Space key.
    QString str_url_c;
};
