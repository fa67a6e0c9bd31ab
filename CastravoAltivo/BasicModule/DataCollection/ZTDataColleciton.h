#pragma once

#include <QString>

// The older usage collector: only its shared object is left, and counting does nothing.
class ZTDataColleciton {
public:
    static ZTDataColleciton& share();
    void commIncreaseDataCollect(const QString& category, const QString& key);

private:
    ZTDataColleciton() = default;
};
