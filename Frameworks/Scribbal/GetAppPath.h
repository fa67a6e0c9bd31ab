#pragma once

// Writes the folder of the running executable as wide text, without a trailing separator, into
// `buffer` of `capacity` characters (the capture libraries pass 1024). Answers its length, or -1
// with an empty text when it cannot be told or does not fit.
int GetAppPath(wchar_t* buffer, int capacity = 1024);
