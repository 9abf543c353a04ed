#pragma once

namespace kelvora {

/// A failure code from 1 to 255. The named values are the ones this program raises or tells
/// apart; any other value travels the same way and takes the trap's common branch.
enum class ErrorCode : int {
    IllegalFunctionCall = 5,
    OutOfMemory = 7,
    DeviceFault = 25,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    BadFileMode = 54,
    FileAlreadyOpen = 55,
    DeviceIoError = 57,
    DiskFull = 61,
    InputPastEndOfFile = 62,
    BadRecordNumber = 63,
    BadFileName = 64,
    TooManyFiles = 67,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    DiskMediaError = 72,
    PathFileAccessError = 75,
    PathNotFound = 76,
};

}  // namespace kelvora
