/*
 * Takes a non-blocking flock on a lock file and keeps the descriptor open, so the kernel drops the
 * lock when the process ends.
 */
#include "Platform/InstanceGuard.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool AcquireInstanceGuard(const char* name)
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || !*folder) folder = "/tmp";
    const std::string path = std::string(folder) + "/" + name + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true; // the descriptor stays open until the process ends
    // Only EWOULDBLOCK means another holder; any other lock failure lets the game start.
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
}
