#include "common/file_error.h"

#include <cerrno>
#include <cstdio>

namespace vornis {

int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return ErrFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return ErrPathNotFound;
    case EMFILE:
    case ENFILE:
      return ErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ErrAccessDenied;
    case EBADF:
      return ErrFileNotOpen;
    case EROFS:
      return ErrWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrDiskWrite;
    case EIO:
      return ErrHardwareFailure;
    default:
      return ErrAccessDenied;
  }
}

std::string FormatRuntimeError(int dosError, CallSite site) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\n", dosError % 1000,
                static_cast<unsigned>(site.Segment), static_cast<unsigned>(site.Offset));
  return text;
}

ProgramEnd FileErrorEnd(int dosError, CallSite site) {
  return ProgramEnd{dosError, FormatRuntimeError(dosError, site)};
}

}  // namespace vornis
