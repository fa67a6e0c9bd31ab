#pragma once

#include "ComSupport/IUnknown.h"

// A test-only interface answered by the test component.
namespace ComGuidText {
inline constexpr char IID_ITestProbe[] = "6A1D3C52-8E07-4B5F-9C21-3D7F0E4A8B19";
inline constexpr char IID_ITestUnanswered[] = "0F5B2E91-27C4-4D3A-B6E8-91C0A7D45F62";
} // namespace ComGuidText

class ITestProbe : public IUnknown {
public:
    // The build's marker, telling copies of the component apart.
    virtual int Marker() = 0;

protected:
    ~ITestProbe() = default;
};

COM_DECLARE_UUID(ITestProbe, IID_ITestProbe)

// An interface nobody answers.
class ITestUnanswered : public IUnknown {
protected:
    ~ITestUnanswered() = default;
};

COM_DECLARE_UUID(ITestUnanswered, IID_ITestUnanswered)
