#pragma once

#include <cstdint>

// The status of a download task; stored in the "Downloading" table as its number.
enum MediaDownloadTaskStatus : int32_t {
    MediaDownloadTaskWaitingForAnalysis = 0,
    MediaDownloadTaskAnalysing = 1,
    MediaDownloadTaskAnalysisCancelled = 2,
    MediaDownloadTaskAnalysisFailed = 3,
    MediaDownloadTaskWaitingForDownload = 4,
    MediaDownloadTaskDownloading = 5,
    MediaDownloadTaskPaused = 6,
    MediaDownloadTaskDownloadFailed = 7,
    MediaDownloadTaskCompleted = 8,
    MediaDownloadTaskFinished = 9,
};
