/*
 * Keeps one last-error code per thread, gives the message text for an error code, and turns host
 * errno values into Windows error codes. SetLastError and GetLastError touch only the calling
 * thread's slot, so a code set on one thread is never seen on another. LastErrorMessage reads that
 * slot and passes it to SysErrorMessage, so it reports whatever the thread set last and must run
 * before a later call on the same thread sets another code. A code that has no text of its own
 * still gets a text, and an errno without a closer match becomes access denied; neither function
 * fails.
 */
#include "platform/win/Types.h"

#include <cerrno>

#include "platform/win/Registry.h"

namespace win {
namespace {
// Each new thread starts at ERROR_SUCCESS, so GetLastError on a thread that never set a code
// returns 0.
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() {
  return t_lastError;
}
// Stores any value as given, even ERROR_SUCCESS, which clears an earlier failure for later
// GetLastError calls on this thread.
void SetLastError(DWORD code) {
  t_lastError = code;
}

// The texts carry no closing period. Codes defined in Types.h but not listed here fall to the
// default, e.g. ERROR_BAD_LENGTH gives "System error 24".
String SysErrorMessage(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS: return u"The operation completed successfully";
    case ERROR_INVALID_FUNCTION: return u"Incorrect function";
    case ERROR_FILE_NOT_FOUND: return u"The system cannot find the file specified";
    case ERROR_PATH_NOT_FOUND: return u"The system cannot find the path specified";
    case ERROR_ACCESS_DENIED: return u"Access is denied";
    case ERROR_INVALID_HANDLE: return u"The handle is invalid";
    case ERROR_NOT_ENOUGH_MEMORY: return u"Not enough storage is available to process this command";
    case ERROR_BAD_FORMAT: return u"An attempt was made to load a program with an incorrect format";
    case ERROR_INVALID_DATA: return u"The data is invalid";
    case ERROR_INVALID_DRIVE: return u"The system cannot find the drive specified";
    case ERROR_NO_MORE_FILES: return u"There are no more files";
    case ERROR_GEN_FAILURE: return u"A device attached to the system is not functioning";
    case ERROR_SHARING_VIOLATION:
      return u"The process cannot access the file because it is being used by another process";
    case ERROR_NOT_SUPPORTED: return u"The request is not supported";
    case ERROR_DISK_FULL: return u"There is not enough space on the disk";
    case ERROR_BAD_NETPATH: return u"The network path was not found";
    case ERROR_FILE_EXISTS: return u"The file exists";
    case ERROR_INVALID_PARAMETER: return u"The parameter is incorrect";
    case ERROR_FILE_TOO_LARGE: return u"The file size exceeds the limit allowed and cannot be saved";
    case ERROR_INSUFFICIENT_BUFFER: return u"The data area passed to a system call is too small";
    case ERROR_INVALID_NAME: return u"The filename, directory name, or volume label syntax is incorrect";
    case ERROR_MOD_NOT_FOUND: return u"The specified module could not be found";
    case ERROR_PROC_NOT_FOUND: return u"The specified procedure could not be found";
    case ERROR_ALREADY_EXISTS: return u"Cannot create a file when that file already exists";
    case ERROR_MORE_DATA: return u"More data is available";
    case ERROR_NO_MORE_ITEMS: return u"No more data is available";
    case ERROR_NOT_ALL_ASSIGNED: return u"Not all privileges or groups referenced are assigned to the caller";
    case ERROR_NO_SUCH_PRIVILEGE: return u"A specified privilege does not exist";
    case ERROR_PRIVILEGE_NOT_HELD: return u"A required privilege is not held by the client";
    case ERROR_BADDB: return u"The configuration registry database is corrupt";
    case ERROR_BADKEY: return u"The configuration registry key is invalid";
    case ERROR_CANTREAD: return u"The configuration registry key could not be read";
    case ERROR_CANTWRITE: return u"The configuration registry key could not be written";
    case ERROR_KEY_DELETED: return u"Illegal operation attempted on a registry key that has been marked for deletion";
    case ERROR_IO_DEVICE: return u"The request could not be performed because of an I/O device error";
    case ERROR_INVALID_WINDOW_HANDLE: return u"Invalid window handle";
    case ERROR_TIMEOUT: return u"This operation returned because the timeout period expired";
    case ERROR_INVALID_USER_BUFFER: return u"The supplied user buffer is not valid for the requested operation";
    case ERROR_RESOURCE_DATA_NOT_FOUND: return u"The specified image file did not contain a resource section";
    case ERROR_RESOURCE_NAME_NOT_FOUND: return u"The specified resource name cannot be found in the image file";
    // The code is written in decimal, so 1460 reads "System error 1460", never its hexadecimal
    // form.
    default: return u"System error " + rtl::IntToStr(code);
  }
}

String LastErrorMessage() {
  return SysErrorMessage(GetLastError());
}

DWORD ErrorFromErrno(int e) {
  // Several host errors fold into one code: ENOSPC and EDQUOT both give ERROR_DISK_FULL, so a
  // caller cannot tell a full disk from a used-up quota.
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EIO: return ERROR_IO_DEVICE;
    // For example EROFS, a read-only file system, is reported to the caller as ERROR_ACCESS_DENIED
    // (5).
    default: return ERROR_ACCESS_DENIED;  // EACCES, EPERM, EISDIR, EROFS ...
  }
}

}  // namespace win
