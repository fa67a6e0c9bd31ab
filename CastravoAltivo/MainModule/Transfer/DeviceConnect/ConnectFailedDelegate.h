#pragma once

// What the failure page asks of its flow. GUI thread. Both messages are optional.
class ConnectFailedDelegate {
public:
    virtual ~ConnectFailedDelegate() = default;
    // "Reconnect", "Next" and "Retry".
    virtual void reconnectDevice() {}
    virtual void switchDevice() {}
};
