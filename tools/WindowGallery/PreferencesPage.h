#pragma once

#include <QString>

// The Preferences window's tabs (General, Convert, Download, Location, and Accounts with one
// account and the hover buttons on its row) and the account sheet.
bool renderPreferencesPage(const QString& output);
