// The XDG base folders of the user, from an environment given as a map and an
// optional root prefix put in front of every folder.
//
//     LinuxStandardPaths paths(environmentOf(environ), {});              // the real ones
//     LinuxStandardPaths paths({{"HOME", "/home/u"}}, temporaryFolder);  // a test's
//     paths.applicationSupport();   // temporaryFolder/home/u/.config
//
// Rules: $HOME, else the account's home, else "/". An XDG variable counts only
// when it holds an absolute path (the XDG rules ignore relative ones), else
// its default under home. The real home comes from getpwuid_r(getuid()).
// With a root prefix, every absolute folder is taken inside it, so home,
// real home and the XDG folders all derive from it.
#pragma once

#include "platform/system/StandardPaths.h"

#include <map>
#include <string>
#include <string_view>

namespace moorlane::platform {

class LinuxStandardPaths final : public StandardPaths {
  public:
    using Environment = std::map<std::string, std::string>;

    // The most of user-dirs.dirs that is read.
    static constexpr std::size_t maxUserDirsBytes = 65536;

    LinuxStandardPaths(Environment environment, Path rootPrefix);

    // The process's environment as a map (for the real platform).
    static Environment processEnvironment();

    Path home() const override;
    std::optional<Path> realHome() const override;
    Path applicationSupport() const override;
    Path dataHome() const override;
    Path cacheHome() const override;
    // user-dirs.dirs is read anew at each call, at most maxUserDirsBytes of it (a longer file
    // counts as none); the last XDG_DOWNLOAD_DIR line wins, as when a shell reads the file.
    Path downloads() const override;
    // The same for XDG_DESKTOP_DIR, else home's "Desktop".
    Path desktop() const override;
    std::optional<Path> runtimeDir() const override;
    Path autostartDir() const override;
    // Under the root prefix like every other folder, so that a test never looks at, or
    // creates, the machine's own "/Applications".
    std::vector<Path> applicationFolders() const override;

  private:
    // `key` with its "=": the folder of its line in user-dirs.dirs, else home's `fallbackName`.
    Path userDir(std::string_view key, const char *fallbackName) const;
    std::optional<Path> absoluteVariable(const std::string &name) const;
    Path rooted(const Path &absolute) const;

    Environment environment_;
    Path rootPrefix_;
    std::optional<Path> accountHome_;
};

} // namespace moorlane::platform
