#pragma once

class QVMediaRepair;

// Listener of a repair. Called on the repair's own thread: hop to the GUI thread yourself.
class QVMediaRepairDelegate {
public:
    virtual ~QVMediaRepairDelegate() = default;
    virtual void mediaRepairDidBegin(QVMediaRepair*) {}
    virtual void mediaRepairDidUpdateProgress(QVMediaRepair*) {}
    virtual void mediaRepairDidFinished(QVMediaRepair*) {}
};
