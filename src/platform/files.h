// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace oribi2 {

// Files made whole or not at all, and files written as bytes arrive: the system calls behind
// the text writer and the capture.

// The path in the form the system takes whole, whatever its length (Windows' long form); the
// path as it is elsewhere.
std::filesystem::path WholePath(const std::filesystem::path& path);

// A new file, never one that is already there. From its first moment it has `mode` when
// `exact_mode`, else `mode` less the umask, so a private table is never readable by others.
// On Windows a new file takes the folder's access rules, and it may be removed while it is
// open, so that an interruption can remove it at any moment. Null on failure, with `error` the
// system's reason (none when it gave none).
std::FILE* CreateNewFile(const std::filesystem::path& path, std::filesystem::perms mode,
                         bool exact_mode, std::error_code& error);

void RemoveFile(const std::filesystem::path& path);

// Puts `temp` in the place of `target` in one step: the target is either the earlier file or
// the new one, whole, also after a power loss.
std::error_code MoveIntoPlace(const std::filesystem::path& temp,
                              const std::filesystem::path& target);

// Gives `temp` the permissions of the file at `target` it will replace, if there is one; a
// no-op where files have no such modes (Windows).
std::error_code CarryPermissions(const std::filesystem::path& target,
                                 const std::filesystem::path& temp);

// Forces the file's written bytes to disk.
bool SyncToDisk(std::FILE* file);

// Makes a new name in the folder last across a power loss; where the system does not allow
// it, the rename has still been made.
void SyncFolder(const std::filesystem::path& folder);

// Where the system can start writing a file's bytes to disk while more are made (Linux).
#ifdef __linux__
inline constexpr bool kStartsWriteback = true;
#else
inline constexpr bool kStartsWriteback = false;
#endif
// Starts writing `length` bytes from `from` of the (flushed) file to disk; errors show when it
// is forced to disk.
void StartWriteback(std::FILE* file, std::uint64_t from, std::uint64_t length);

// Whether `c` continues a character, so that a name cut before it would split the character:
// a UTF-8 continuation byte, or a UTF-16 low surrogate on Windows.
bool ContinuesCharacter(std::filesystem::path::value_type c);

// A descriptor-level file for bytes as they arrive (a capture): a new file, never an existing
// one, that others may read while it is written. -1 on failure, errno set.
int OpenNewDescriptor(const std::filesystem::path& path);
long WriteDescriptor(int fd, const std::uint8_t* p, std::size_t n);
int SyncDescriptor(int fd);
int CloseDescriptor(int fd);
// The file open as `fd` is still the one at `path` (its folder was not removed or renamed);
// true where the system cannot tell.
bool StillThere(int fd, const std::filesystem::path& path);

}  // namespace oribi2
