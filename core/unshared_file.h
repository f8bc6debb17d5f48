// Writing a file that has another name.
//
// A run hands its report to a viewer or a printer as a hard link of the
// report file in a folder of its own (output/handoff.h), taken under the
// client's lock: the link costs no copy, and the next run may rewrite the
// report at once. That holds only while nothing writes the linked inode in
// place. So every write this library makes to an existing file first gives
// the name an inode of its own when the file has more than one link:
//
//   - an open that empties the file makes an empty file of the same mode
//     under a temporary name beside it (".NAME.partPID-XXXXXX", swept at
//     exit like every temporary) and renames it over the name, which so
//     never stands missing;
//   - an open that keeps the contents (append, record update) does the
//     same with a copy of the file, forced to disk before the rename.
//
// The other name keeps the old inode and its bytes. A file with one link,
// every run without a viewer still open, pays nothing beyond the fstat its
// open makes anyway. The price: a hard link a user made of such a file
// (say a backup by `cp -l`) is split by the next write as well, since
// nothing tells a hand-off's link from a user's; the user's name keeps the
// bytes as they were, which a backup wants.
//
// A symbolic link is followed: the file it ends at gets the fresh inode, in
// its own folder, and the link stays a link.
#pragma once

#include <sys/stat.h>

#include <string>

namespace qlrpt {

// Every byte from one descriptor to the other, each at its current offset:
// copy_file_range where the kernel offers it (a clone on file systems that
// share blocks), else read and write. False with errno set.
bool copy_file_bytes(int from, int to);

// The name a chain of symbolic links ends at (the name itself when it is
// none); a link read relative to its own folder. Empty with errno set when
// the chain does not end (ELOOP) or a link cannot be read.
std::string end_of_links(std::string path);

// True when the file of st has another name, so that writing it in place
// would change what that name shows.
inline bool has_other_names(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink > 1; }

// Gives the regular file opened as fd at path (st its fstat, with other
// names) an inode of its own, emptied (keep_contents false) or a copy of
// the old one. fd is closed and replaced by a descriptor of the new inode,
// with the old one's access mode and status flags, and st by its fstat.
// False with errno set when it cannot be done (no room or no right to
// write beside the file, or the name no longer leads to fd's file); fd
// and st are then as they were, still the shared inode, and must not be
// written.
[[nodiscard]] bool give_name_its_own_inode(int& fd, struct stat& st, const std::string& path, bool keep_contents);

// open(path, flags | O_CREAT, mode) of a file to be written from its start,
// emptied (never through another name of it, above). flags must not hold
// O_TRUNC, which this stands for. -1 with errno set.
int open_emptied(const std::string& path, int flags, mode_t mode);

// For a writer that opens path itself (a stream): when the file there has
// other names, gives path an inode of its own first, emptied or a copy (as
// above). True when nothing was needed or it was done; nothing is created.
[[nodiscard]] bool unshare_before_writing(const std::string& path, bool keep_contents);

}  // namespace qlrpt
