#pragma once

#include <cstdint>

// The camera index a stream was created for.
class CCaptureStreamInfo {
public:
    explicit CCaptureStreamInfo(int32_t index) : m_index(index) {}
    virtual ~CCaptureStreamInfo() = default;

    int32_t cameraIndex() const { return m_index; }

protected:
    int32_t m_index;
};
