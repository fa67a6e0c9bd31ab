#pragma once

#include <QString>

// Renders the Convert page with rows in several states to `output`, and its Converted tab to the
// same name with "-converted" before the extension; false when a picture cannot be written.
bool renderConvertPage(const QString& output);
