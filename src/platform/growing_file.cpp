// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/growing_file.h"

#include <algorithm>
#include <optional>

#include "platform/file_identity.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fstream>
#endif

namespace oribi2 {

#ifdef _WIN32

// No handle lives between calls, only the name, the identity seen at `Open` and the offset the
// next read starts from.
struct GrowingFile::State {
  // A stream over the handle, so the file's identity is asked as everywhere else.
  std::FILE* OpenShared() const {
    // Sharing write and delete lets the writer append, rename or remove the file while this read
    // is open.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    // Until `_open_osfhandle` succeeds the raw handle is ours to close. After that the descriptor
    // owns it, and `fclose` later closes both.
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
      CloseHandle(handle);
      return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (!file) _close(fd);
    return file;
  }

  std::filesystem::path path;
  std::optional<FileIdentity> identity;
  std::uint64_t at = 0;
};

bool GrowingFile::Open(const std::filesystem::path& path) {
  state_->path = path;
  std::FILE* file = state_->OpenShared();
  // The identity recorded here is what later reads compare against. A file that cannot be opened
  // leaves the object closed.
  state_->identity = file ? IdentityOf(file) : std::nullopt;
  if (file) std::fclose(file);
  state_->at = 0;
  return state_->identity.has_value();
}

bool GrowingFile::IsOpen() const { return state_->identity.has_value(); }

void GrowingFile::Close() { state_->identity.reset(); }

std::size_t GrowingFile::Read(std::uint8_t* to, std::size_t most) {
  std::FILE* file = state_->OpenShared();
  if (!file) return 0;
  DWORD got = 0;
  // Once another file has taken the name, nothing is read and the offset stays put.
  if (IdentityOf(file) == state_->identity) {
    // The offset goes in the `OVERLAPPED` fields, so each fresh handle reads from the right place.
    // For example, `at` = 4294967312 gives `Offset` 16 and `OffsetHigh` 1.
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(state_->at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(state_->at >> 32);
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    // Fails at the end of the file: nothing yet.
    if (!ReadFile(handle, to, static_cast<DWORD>(std::min<std::size_t>(most, 1u << 30)), &got,
                  &where)) {
      got = 0;
    }
  }
  std::fclose(file);
  // A failed or empty read adds 0, so the next call retries from the same place.
  state_->at += got;
  return got;
}

// Only the stored offset changes; the next `Read` reopens the file there.
void GrowingFile::Seek(std::int64_t offset) { state_->at = static_cast<std::uint64_t>(offset); }

#else

struct GrowingFile::State {
  // One stream stays open. On these systems it keeps reading the same file after a rename or
  // removal.
  std::ifstream in;
};

bool GrowingFile::Open(const std::filesystem::path& path) {
  // Closing and clearing first resets any eof or fail state left by the previous file.
  state_->in.close();
  state_->in.clear();
  state_->in.open(path, std::ios::binary);
  return state_->in.is_open();
}

bool GrowingFile::IsOpen() const { return state_->in.is_open(); }

void GrowingFile::Close() { state_->in.close(); }

std::size_t GrowingFile::Read(std::uint8_t* to, std::size_t most) {
  state_->in.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(most));
  const auto got = static_cast<std::size_t>(state_->in.gcount());
  // A short read sets eof and failbit. Clearing them lets the next read pick up bytes appended
  // since.
  if (got < most) state_->in.clear();  // at the end for now; the file may grow
  return got;
}

void GrowingFile::Seek(std::int64_t offset) {
  // The state is cleared first, because `seekg` does nothing on a stream in a failed state.
  state_->in.clear();
  state_->in.seekg(offset);
}

#endif

GrowingFile::GrowingFile() : state_(std::make_unique<State>()) {}

GrowingFile::~GrowingFile() { Close(); }

}  // namespace oribi2
