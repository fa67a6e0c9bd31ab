#pragma once

#include <QImage>
#include <QString>

// The media lists' delete confirmation as the lists show it: over the selection with the file check
// box (here with both boxes on and the pointer over Delete), and over all items without it.
bool renderDeleteConfirmationPage(const QString& output);
// The confirmation's window in one of its showings, for pages that compose it with a list.
QImage deleteConfirmationPicture(int displayType, bool fileCheckShown, bool boxesOn);
