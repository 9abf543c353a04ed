/*
 * Translates an errno into the program's own error codes, depending on the operation that met it.
 * Errors that mean the same everywhere are settled first; the rest are read one way for opens and
 * another for work on a file already open. raiseOsError() throws the result together with the
 * original errno.
 */
#include "core/os_error.h"

#include <cerrno>

#include "core/failure.h"

namespace kelvora {

namespace {

bool isOpen(FileOperation operation) {
    return operation == FileOperation::OpenRecord || operation == FileOperation::OpenTextInput ||
           operation == FileOperation::OpenTextOutput;
}

/// What an open raises for a refusal the table below does not name, and for running out of
/// file handles.
ErrorCode otherOpenFailure(FileOperation operation) {
    // EMFILE, for example, gives TooManyFiles for text output, FileNotFound for text input and
    // PathFileAccessError for a record open.
    switch (operation) {
        case FileOperation::OpenTextInput:
            return ErrorCode::FileNotFound;
        case FileOperation::OpenTextOutput:
            return ErrorCode::TooManyFiles;
        default:
            return ErrorCode::PathFileAccessError;
    }
}

}  // namespace

ErrorCode osErrorCode(FileOperation operation, int error) {
    // These cases win whatever the operation: EACCES on a text input open is PathFileAccessError,
    // not FileNotFound.
    switch (error) {
        case EROFS:  // write-protected medium
        case EAGAIN:
        case EBUSY:
        case ETXTBSY:  // sharing or lock violations
            return ErrorCode::PermissionDenied;
        case ENOMEDIUM:
            return ErrorCode::DiskNotReady;
        case EMEDIUMTYPE:
            return ErrorCode::DiskMediaError;
        case EIO:
            return ErrorCode::DeviceIoError;
        case ENODEV:
        case ENXIO:  // the system does not know the unit
            return ErrorCode::DeviceUnavailable;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ErrorCode::PathFileAccessError;
        default:
            break;
    }
    // Every path in this block returns, so the switch after it sees no opens.
    if (isOpen(operation)) {
        switch (error) {
            case ENAMETOOLONG:
                return ErrorCode::BadFileName;
            case ENOENT:
                // With O_CREAT a missing entry can only be a directory of the path.
                return operation == FileOperation::OpenTextInput ? ErrorCode::FileNotFound
                                                                 : ErrorCode::PathNotFound;
            case ENOTDIR:
            case ELOOP:
                return ErrorCode::PathNotFound;
            // A full disk or quota met while opening is not reported as DiskFull; that code is
            // kept for the operations below.
            case ENOSPC:
            case EDQUOT:
                return operation == FileOperation::OpenTextInput ? ErrorCode::FileNotFound
                                                                 : ErrorCode::TooManyFiles;
            default:
                return otherOpenFailure(operation);
        }
    }
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return operation == FileOperation::Read ? ErrorCode::PathFileAccessError
                                                    : ErrorCode::DiskFull;
        default:
            return ErrorCode::PathFileAccessError;
    }
}

// Several errno values share one code, so the errno itself travels along to keep the exact cause.
void raiseOsError(FileOperation operation, int error, const std::string& fileName) {
    throwFailure(osErrorCode(operation, error), error, fileName);
}

}  // namespace kelvora
