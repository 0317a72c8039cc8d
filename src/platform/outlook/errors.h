#pragma once
// The failures a call through a dispatch reference can raise. The engine tells
// three kinds apart, as its guards catch them in this order:
//  - DispatchException: the object refused the call and said why (an unknown
//    member, a wrong number or type of arguments, an index out of range, an
//    operation the store or the directory refuses, a logon that fails);
//  - OleException: the call could not be carried out underneath (the PST file
//    cannot be read or written, is damaged, the disk is full);
//  - FrameworkException: the layer itself failed (out of memory, an unexpected
//    internal error).
// Each carries a status code (an HRESULT as MAPI and automation give them) and a
// message for the user.

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace outlook {

namespace scode {
constexpr int32_t Fail = int32_t(0x80004005);            // E_FAIL, MAPI_E_CALL_FAILED
constexpr int32_t Aborted = int32_t(0x80004004);         // E_ABORT
constexpr int32_t OutOfMemory = int32_t(0x8007000E);     // E_OUTOFMEMORY
constexpr int32_t InvalidArg = int32_t(0x80070057);      // E_INVALIDARG
constexpr int32_t AccessDenied = int32_t(0x80070005);    // E_ACCESSDENIED, MAPI_E_NO_ACCESS
constexpr int32_t MemberNotFound = int32_t(0x80020003);  // DISP_E_MEMBERNOTFOUND
constexpr int32_t TypeMismatch = int32_t(0x80020005);    // DISP_E_TYPEMISMATCH
constexpr int32_t BadIndex = int32_t(0x8002000B);        // DISP_E_BADINDEX
constexpr int32_t BadParamCount = int32_t(0x8002000E);   // DISP_E_BADPARAMCOUNT
constexpr int32_t ClassNotRegistered = int32_t(0x80040154); // REGDB_E_CLASSNOTREG
constexpr int32_t InvalidClassString = int32_t(0x800401F3); // CO_E_CLASSSTRING
constexpr int32_t NotFound = int32_t(0x8004010F);        // MAPI_E_NOT_FOUND
constexpr int32_t LogonFailed = int32_t(0x80040111);     // MAPI_E_LOGON_FAILED
constexpr int32_t NetworkError = int32_t(0x80040115);    // MAPI_E_NETWORK_ERROR
constexpr int32_t DiskError = int32_t(0x80040116);       // MAPI_E_DISK_ERROR
constexpr int32_t CorruptData = int32_t(0x8004011B);     // MAPI_E_CORRUPT_DATA
constexpr int32_t NoSupport = int32_t(0x80040102);       // MAPI_E_NO_SUPPORT
constexpr int32_t Collision = int32_t(0x80040604);       // MAPI_E_COLLISION
constexpr int32_t NotInitialized = int32_t(0x80040605);  // MAPI_E_NOT_INITIALIZED
constexpr int32_t UnknownEntryId = int32_t(0x80040201);  // MAPI_E_UNKNOWN_ENTRYID
} // namespace scode

class OutlookError : public std::runtime_error {
public:
    OutlookError(int32_t code, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(code), m_message(message) {}
    int32_t code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    int32_t m_code;
    QString m_message;
};

class DispatchException : public OutlookError {
public:
    using OutlookError::OutlookError;
};

class OleException : public OutlookError {
public:
    using OutlookError::OutlookError;
};

class FrameworkException : public OutlookError {
public:
    using OutlookError::OutlookError;
};

} // namespace outlook
