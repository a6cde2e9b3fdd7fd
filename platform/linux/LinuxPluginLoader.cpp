#include "platform/linux/LinuxPluginLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// This program's own ELF header, placed by the linker: a library must be built for the same
// class, byte order and machine.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace moorlane::platform {

namespace {

std::string nameOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Whether the dynamic loader still holds a library under the name, or the file the name opens.
bool stillMapped(int fd) {
    void *held = dlopen(nameOf(fd).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (held == nullptr) {
        return false;
    }
    dlclose(held);
    return true;
}

// The descriptors libraries were loaded through, one per file, each kept open while its library
// is mapped so that its name never comes to mean another file (see the header). Never destroyed:
// plug-ins released at exit still give theirs back.
class LoadedFiles {
  public:
    struct File {
        dev_t device;
        ino_t inode;
        auto operator<=>(const File &) const = default;
    };

    static LoadedFiles &shared() {
        static auto *files = new LoadedFiles;
        return *files;
    }

    // The descriptor to load the opened file through: the one kept for the same file when there
    // is one (`fd` is then closed), else `fd` itself, kept from now on. Each call is matched by a
    // release.
    int take(int fd, File file) {
        const std::lock_guard lock(mutex_);
        const auto [kept, added] = files_.try_emplace(file, Kept{fd, 0});
        if (!added) {
            close(fd);
        }
        ++kept->second.users;
        return kept->second.fd;
    }

    // Closes the file's descriptor once no load uses it and its library is no longer mapped.
    void release(File file) {
        const std::lock_guard lock(mutex_);
        const auto kept = files_.find(file);
        if (kept == files_.end() || --kept->second.users > 0 || stillMapped(kept->second.fd)) {
            return;
        }
        close(kept->second.fd);
        files_.erase(kept);
    }

  private:
    struct Kept {
        int fd;
        int users;
    };
    std::mutex mutex_;
    std::map<File, Kept> files_;
};

class LoadedPlugin final : public Plugin {
  public:
    LoadedPlugin(void *handle, LoadedFiles::File file) : handle_(handle), file_(file) {}
    ~LoadedPlugin() override {
        dlclose(handle_);
        LoadedFiles::shared().release(file_);
    }
    LoadedPlugin(const LoadedPlugin &) = delete;
    LoadedPlugin &operator=(const LoadedPlugin &) = delete;

    void *symbol(std::string_view name) override {
        return dlsym(handle_, std::string(name).c_str());
    }

  private:
    void *handle_;
    LoadedFiles::File file_;
};

bool readAt(int fd, void *into, std::uint64_t length, std::uint64_t offset) {
    auto *bytes = static_cast<char *>(into);
    while (length > 0) {
        const ssize_t got = pread(fd, bytes, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        bytes += got;
        length -= static_cast<std::uint64_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Whether `count` entries of `entrySize` bytes from `offset` lie inside a file of `size` bytes.
bool inside(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize,
            std::uint64_t size) {
    return offset <= size && (entrySize == 0 || count <= (size - offset) / entrySize);
}

// What the library's headers promise that its `size` bytes do not hold; none when they hold it
// all. The dynamic loader maps the segments as the headers say, and a page mapped beyond the end
// of the file faults the process when touched.
std::optional<std::string> layoutProblem(int fd, std::uint64_t size) {
    ElfW(Ehdr) header{};
    if (!readAt(fd, &header, sizeof header, 0)) {
        return "shorter than an ELF header";
    }
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return "not an ELF file";
    }
    if (header.e_ident[EI_CLASS] != __ehdr_start.e_ident[EI_CLASS] ||
        header.e_ident[EI_DATA] != __ehdr_start.e_ident[EI_DATA] ||
        header.e_machine != __ehdr_start.e_machine || header.e_ident[EI_VERSION] != EV_CURRENT ||
        header.e_version != EV_CURRENT) {
        return "an ELF file for another machine";
    }
    if (header.e_type != ET_DYN) {
        return "not a shared library";
    }
    if (header.e_ehsize != sizeof(ElfW(Ehdr)) || header.e_phentsize != sizeof(ElfW(Phdr)) ||
        header.e_phnum == 0 || header.e_phnum == PN_XNUM) {
        return "its ELF header is malformed";
    }
    if (!inside(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), size)) {
        return "its program headers lie beyond the end of the file";
    }
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!readAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff)) {
        return "its program headers cannot be read";
    }
    bool loads = false;
    for (const ElfW(Phdr) & segment : segments) {
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) {
            continue;
        }
        if (!inside(segment.p_offset, segment.p_filesz, 1, size)) {
            return segment.p_type == PT_LOAD
                       ? "a segment lies beyond the end of the file"
                       : "its dynamic section lies beyond the end of the file";
        }
        if (segment.p_filesz > segment.p_memsz) {
            return "a segment holds more bytes than it maps";
        }
        loads = loads || segment.p_type == PT_LOAD;
    }
    // The dynamic section is read from the mapped segments, so it must be mapped from the file.
    for (const ElfW(Phdr) & dynamic : segments) {
        if (dynamic.p_type != PT_DYNAMIC) {
            continue;
        }
        bool mapped = false;
        for (const ElfW(Phdr) & segment : segments) {
            mapped = mapped ||
                     (segment.p_type == PT_LOAD && dynamic.p_vaddr >= segment.p_vaddr &&
                      dynamic.p_vaddr - segment.p_vaddr <= segment.p_filesz &&
                      dynamic.p_filesz <= segment.p_filesz - (dynamic.p_vaddr - segment.p_vaddr));
        }
        if (!mapped) {
            return "its dynamic section lies outside its loaded segments";
        }
    }
    if (!loads) {
        return "it has no segment to load";
    }
    if (header.e_shoff != 0) {
        if (header.e_shentsize != sizeof(ElfW(Shdr))) {
            return "its ELF header is malformed";
        }
        // With more sections than the header can count, the first section header holds the count.
        std::uint64_t sections = header.e_shnum;
        if (sections == 0) {
            ElfW(Shdr) first{};
            if (!inside(header.e_shoff, 1, sizeof first, size) ||
                !readAt(fd, &first, sizeof first, header.e_shoff)) {
                return "its section headers lie beyond the end of the file";
            }
            sections = first.sh_size;
        }
        if (!inside(header.e_shoff, sections, sizeof(ElfW(Shdr)), size)) {
            return "its section headers lie beyond the end of the file";
        }
    }
    return std::nullopt;
}

// Owned by this user or root, and neither group nor others may write it; else the check it fails.
std::optional<std::string> ownershipProblem(const struct stat &status) {
    if (status.st_uid != getuid() && status.st_uid != 0) {
        return "owned by another user";
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "writable by group or others";
    }
    return std::nullopt;
}

// Why a file or folder could not be opened, from open's errno.
std::string openProblem(int error) {
    if (error == ELOOP) {
        return "a symbolic link";
    }
    if (error == ENOTDIR) {
        return "not a folder";
    }
    return std::string("cannot be opened: ") + std::strerror(error);
}

std::shared_ptr<Plugin> refuse(PluginRefusal &refusal, const Path &file, std::string check) {
    refusal = {file, std::move(check)};
    return nullptr;
}

// Takes the descriptor opened on `file` (or open's errno when negative): loads the regular,
// safely owned, whole library it names, else nothing.
std::shared_ptr<Plugin> loadOpened(int fd, int openError, const Path &file,
                                   PluginRefusal &refusal) {
    if (fd < 0) {
        return refuse(refusal, file, openProblem(openError));
    }
    struct stat status {};
    std::optional<std::string> problem;
    if (fstat(fd, &status) != 0) {
        problem = std::string("cannot be examined: ") + std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        problem = "not a regular file";
    } else if (!(problem = ownershipProblem(status))) {
        problem = layoutProblem(fd, static_cast<std::uint64_t>(status.st_size));
    }
    if (problem) {
        close(fd);
        return refuse(refusal, file, std::move(*problem));
    }
    // The descriptor checked above is the file loaded: a path through /proc names it.
    const LoadedFiles::File identity{status.st_dev, status.st_ino};
    const int through = LoadedFiles::shared().take(fd, identity);
    void *handle = dlopen(nameOf(through).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char *error = dlerror();
        std::string check = std::string("does not load: ") + (error != nullptr ? error : "unknown");
        LoadedFiles::shared().release(identity);
        return refuse(refusal, file, std::move(check));
    }
    return std::make_shared<LoadedPlugin>(handle, identity);
}

// O_NONBLOCK: a FIFO put in the plug-in's place must not hold the main thread.
constexpr int pluginOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
constexpr int folderOpenFlags = O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOFOLLOW;

// Takes the descriptor opened on `folder` (or open's errno when negative): it, when it is a
// safely owned folder, else -1 with the refusal.
int safeFolder(int fd, int openError, const Path &folder, PluginRefusal &refusal) {
    if (fd < 0) {
        refuse(refusal, folder, openProblem(openError));
        return -1;
    }
    struct stat status {};
    std::optional<std::string> problem;
    if (fstat(fd, &status) != 0) {
        problem = std::string("cannot be examined: ") + std::strerror(errno);
    } else if (!S_ISDIR(status.st_mode)) {
        problem = "not a folder";
    } else {
        problem = ownershipProblem(status);
    }
    if (problem) {
        close(fd);
        refuse(refusal, folder, std::move(*problem));
        return -1;
    }
    return fd;
}

} // namespace

std::shared_ptr<Plugin> LinuxPluginLoader::load(const Path &file, PluginRefusal &refusal) {
    const int fd = open(file.c_str(), pluginOpenFlags);
    return loadOpened(fd, errno, file, refusal);
}

std::shared_ptr<Plugin> LinuxPluginLoader::loadBelow(const Path &root, std::string_view relative,
                                                     PluginRefusal &refusal) {
    const int opened = open(root.c_str(), folderOpenFlags);
    int folder = safeFolder(opened, errno, root, refusal);
    if (folder < 0) {
        return nullptr;
    }
    Path reached = root;
    while (true) {
        const std::size_t slash = relative.find('/');
        const std::string name(relative.substr(0, slash));
        if (name.empty() || name == "." || name == "..") {
            close(folder);
            return refuse(refusal, reached / std::string(relative), "not a plain relative name");
        }
        reached /= name;
        if (slash == std::string_view::npos) {
            const int file = openat(folder, name.c_str(), pluginOpenFlags | O_NOFOLLOW);
            const int openError = errno;
            close(folder);
            return loadOpened(file, openError, reached, refusal);
        }
        const int next = openat(folder, name.c_str(), folderOpenFlags);
        const int openError = errno;
        close(folder);
        folder = safeFolder(next, openError, reached, refusal);
        if (folder < 0) {
            return nullptr;
        }
        relative.remove_prefix(slash + 1);
    }
}

} // namespace moorlane::platform
