/*
 * Turns an error code into fixed English text by a single switch. The views returned are of string
 * literals, so they stay valid for the whole program and the caller owns nothing.
 */
#include "core/error_name.h"

namespace kelvora {

std::string_view errorName(ErrorCode code) {
    // No default: the compiler names any code left out.
    switch (code) {
        // Each case returns directly, so no case runs into the next and the line after the switch
        // is reached by unnamed values alone.
        case ErrorCode::IllegalFunctionCall:
            return "Illegal function call";
        case ErrorCode::OutOfMemory:
            return "Out of memory";
        case ErrorCode::DeviceFault:
            return "Device fault";
        case ErrorCode::BadFileNameOrNumber:
            return "Bad file name or number";
        case ErrorCode::FileNotFound:
            return "File not found";
        case ErrorCode::BadFileMode:
            return "Bad file mode";
        case ErrorCode::FileAlreadyOpen:
            return "File already open";
        case ErrorCode::DeviceIoError:
            return "Device I/O error";
        case ErrorCode::DiskFull:
            return "Disk full";
        case ErrorCode::InputPastEndOfFile:
            return "Input past end of file";
        case ErrorCode::BadRecordNumber:
            return "Bad record number";
        case ErrorCode::BadFileName:
            return "Bad file name";
        case ErrorCode::TooManyFiles:
            return "Too many files";
        case ErrorCode::DeviceUnavailable:
            return "Device unavailable";
        case ErrorCode::PermissionDenied:
            return "Permission denied";
        case ErrorCode::DiskNotReady:
            return "Disk not ready";
        case ErrorCode::DiskMediaError:
            return "Disk-media error";
        case ErrorCode::PathFileAccessError:
            return "Path/File access error";
        case ErrorCode::PathNotFound:
            return "Path not found";
    }
    // ErrorCode has int beneath it and can hold numbers without a name. A code of 99, for example,
    // matches no case and ends here, so the function returns a usable text for such values too.
    return "Unknown error";
}

}  // namespace kelvora
