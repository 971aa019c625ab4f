#pragma once
// The exceptions of the ZIP library. Each carries only its message; the classes tell the
// caller what kind of failure ended the operation.

#include <stdexcept>
#include <string>

class EZipException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

#define LEDGROVE_ZIP_EXCEPTION(Name, Base) \
    class Name : public Base {             \
    public:                                \
        using Base::Base;                  \
    }

// Archive-level failures of the reader and the writer.
LEDGROVE_ZIP_EXCEPTION(EBadZipFile, EZipException);
LEDGROVE_ZIP_EXCEPTION(EIncompleteZip, EZipException);
LEDGROVE_ZIP_EXCEPTION(EFatalUnzipError, EZipException);
LEDGROVE_ZIP_EXCEPTION(EUserCanceled, EZipException);
LEDGROVE_ZIP_EXCEPTION(EBiggerThanUncompressed, EZipException);
// The containers.
LEDGROVE_ZIP_EXCEPTION(EListError, EZipException);
LEDGROVE_ZIP_EXCEPTION(EClassNotFound, EZipException);
// Streams and files: a file that cannot be opened or created, and reads and writes that
// move fewer bytes than they must.
LEDGROVE_ZIP_EXCEPTION(EStreamError, EZipException);
LEDGROVE_ZIP_EXCEPTION(EFOpenError, EStreamError);
LEDGROVE_ZIP_EXCEPTION(EFCreateError, EStreamError);
LEDGROVE_ZIP_EXCEPTION(EReadError, EStreamError);
LEDGROVE_ZIP_EXCEPTION(EWriteError, EStreamError);

#undef LEDGROVE_ZIP_EXCEPTION

// The text followed by ": " and the system's reason for the failure, given or else errno's.
std::string withSystemReason(const std::string& text, int error = 0);

// A message with one integer filled into its "%d".
std::string formatMessage(const char* pattern, long long value);
