#pragma once

#include "ComSupport/BaseThread.h"
#include "ComSupport/CUnknown.h"
#include "ComSupport/ICaptureLossConverter.h"
#include "ComSupport/posix_event.h"
#include "parvane/CptfBlockFilter.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

struct AVFormatContext;

// Error values of callback code 3.
enum : long {
    LOSS_ERROR_OPEN_INPUT = 0x30000,       // the input cannot be opened
    LOSS_ERROR_READ_STREAMS = 0x30001,     // the input's streams cannot be read
    LOSS_ERROR_OUTPUT_FORMAT = 0x30002,    // no output format matches the output name
    LOSS_ERROR_OPEN_OUTPUT = 0x30003,      // the output file cannot be opened
    LOSS_ERROR_WRITE_HEADER = 0x30004,     // the output header cannot be written
    LOSS_ERROR_HEADER_NO_STREAM = 0x30005, // ... and the output has no stream
    LOSS_ERROR_READ = 0x30006,             // reading the input failed while copying
    LOSS_ERROR_ADD_STREAM = 0x30007,       // a selected stream cannot be added to the output
    LOSS_ERROR_CANCELLED = 0x30008,        // cancelled: the file holds what was copied
    LOSS_ERROR_FINISH = 0x30009,           // the trailer, the event block or closing the file failed
};

// Callback codes.
enum : unsigned int {
    LOSS_CALLBACK_STARTED = 1,  // value 0
    LOSS_CALLBACK_PROGRESS = 2, // 0 to 90 while copying, 100 when finished
    LOSS_CALLBACK_ERROR = 3,    // one of the error values
    LOSS_CALLBACK_DONE = 4,     // value 0
};

// The loss converter: copies the selected streams of an intermediate recording into a new file
// whose format follows the output name, without re-encoding, and carries the selected part of the
// recording's event block over into an MP4 or MOV output.
//
// A conversion ends with exactly one of: (2, 100) then (4, 0); or (3, error). Progress only rises.
//
// Threads: the conversion runs on the converter's thread, and the callback is called there. The
// caller's thread configures, starts, pauses, resumes and cancels; Cancel joins the thread. The
// converter can run again once a conversion ended, with its selection kept.
class CCaptureLossConverter : public scombase::CUnknown, public BaseThread, public ICaptureLossConverter {
public:
    DECLARE_IUNKNOWN

    static constexpr std::size_t kMaxPathCharacters = 1023;
    using Callback = int (*)(void* user, unsigned int code, long value, long extra);

    explicit CCaptureLossConverter(IUnknown* outer = nullptr);

    // The template's creation function: a new converter with one reference, result 0.
    static scombase::CUnknown* CreateInstance(IUnknown* outer, int* result);

    // ICaptureLossConverter, then IUnknown.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    HRESULT Init() override;
    // 0; 0x80000008 (and no path) for a null path or one beyond 1023 characters or 2047 UTF-8 bytes.
    HRESULT SetInputFile(wchar_t* path) override;
    HRESULT SetOutputFile(wchar_t* path) override;
    // 0 to 1023 (a container stream index, or an event stream id from 256): selected, 0; else 1.
    HRESULT SelectStream(int index) override;
    HRESULT SetCallback(void* user, Callback callback) override;
    // Starts the conversion thread: 0; 0x80000008 while one runs or when no thread starts.
    HRESULT Start() override;
    // Stops the copy, waits for the thread (which finishes the file with what was copied): 0.
    HRESULT Cancel() override;
    HRESULT Pause() override;
    HRESULT Resume() override;

    int svc() override;

protected:
    // Cancels first: the thread uses the converter's members.
    ~CCaptureLossConverter() override;

private:
    struct Conversion;

    // Keeps `path` and its UTF-8 form when it is within the limits: 0, else 0x80000008 and none.
    static HRESULT StorePath(const wchar_t* path, std::wstring& wide, std::string& utf8, const wchar_t* what);
    void Report(unsigned int code, long value);
    // Steps of svc; each false ends the conversion after its error callback.
    bool OpenInput(Conversion& run);
    bool OpenOutput(Conversion& run);
    // The copy loop; false on a read error.
    bool CopyPackets(Conversion& run);
    // The block of the input, checked; nothing (logged) when there is none or it is malformed.
    std::optional<ParsedCptf> getCPTFHandle();
    // Appends the filtered block to the output for the MOV and MP4 formats: false when writing failed.
    bool writeKeybordStream(Conversion& run);

    std::wstring m_inputPath;
    std::wstring m_outputPath;
    std::string m_inputUtf8;
    std::string m_outputUtf8;
    int32_t m_selected[kCptfTableEntries] = {};
    int32_t m_streamMap[kCptfTableEntries];
    Callback m_callback = nullptr;
    void* m_callbackUser = nullptr;
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_cancelled{false};
    posix_event m_wakeEvent{0, 0};
};
