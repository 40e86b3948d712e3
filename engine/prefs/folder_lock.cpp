#include "engine/prefs/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace vt {

// The lock file's descriptor, shared by every FolderLock of this process on
// the same file: a second descriptor of our own would find our own lock.
struct FolderLock::Shared {
    int fd = -1;
    ~Shared() {
        if (fd >= 0) ::close(fd);  // lets go of the lock
    }
};

namespace {

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::weak_ptr<FolderLock::Shared>>& Registry() {
    static std::map<std::string, std::weak_ptr<FolderLock::Shared>> r;
    return r;
}

long ReadHolder(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    return n > 0 ? std::strtol(buf, nullptr, 10) : 0;
}

}  // namespace

FolderLock::FolderLock(const std::string& dir, const std::string& name) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(dir, ec);
    path_ = ((ec ? std::filesystem::path(dir) : canonical) / name).string();
    std::lock_guard<std::mutex> guard(RegistryMutex());
    if (auto held = Registry()[path_].lock()) {
        shared_ = std::move(held);
        state_ = State::Held;
        return;
    }
    // Never through a link: the holder's pid is written over the file's contents.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        state_ = State::Unavailable;
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        state_ = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
        if (state_ == State::HeldElsewhere) holder_ = ReadHolder(fd);
        ::close(fd);
        return;
    }
    // Who holds it, for the second copy's message.
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    shared_ = std::make_shared<Shared>();
    shared_->fd = fd;
    Registry()[path_] = shared_;
    state_ = State::Held;
}

FolderLock::~FolderLock() {
    std::lock_guard<std::mutex> guard(RegistryMutex());
    shared_.reset();
}

}  // namespace vt
