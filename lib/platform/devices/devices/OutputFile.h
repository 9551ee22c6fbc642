#pragma once
// An output file that takes raw printer bytes: every job is appended to what
// the file already holds. While open, the file is locked against other writers
// of this program (an advisory lock; readers are not held back).
#include <string>
#include <string_view>

#include "rtl/Exceptions.h"

namespace devices {

// The file cannot be opened or created ("Cannot open file ..." / "Cannot create
// file ..." with the system's reason).
class EFOpenError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EFOpenError"; }
};
class EFCreateError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EFCreateError"; }
};
// A write to the file failed.
class EWriteError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EWriteError"; }
};

class TOutputFile {
public:
    TOutputFile() = default;
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    // Opens the file for appending (creating it when missing). An existing
    // file that another writer holds raises EFOpenError; a file that cannot be
    // created raises EFCreateError.
    void Open(const std::string& fileName);
    bool IsOpen() const { return fd_ >= 0; }
    // Appends the bytes as they are; a failed write raises EWriteError.
    void Write(std::string_view bytes);
    // Closes the file; harmless when closed.
    void Close() noexcept;

private:
    int fd_ = -1;
    std::string fileName_;
};

}  // namespace devices
