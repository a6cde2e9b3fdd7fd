// URLs after RFC 3986 that keep the text exactly as typed, and lexical helpers
// for file-system paths.
//
//     auto url = Url::parse("HTTPS://\u00e9lan.fr:8443/a%20b");
//     url->absoluteString()   // "HTTPS://\u00e9lan.fr:8443/a%20b", never normalised
//     url->scheme()           // "HTTPS"; url->hasScheme("https") is true
//     url->host()             // "\u00e9lan.fr"
//     url->port()             // 8443
//
//     Url::fileURL("/tmp/a b").absoluteString()       // "file:///tmp/a%20b"
//     standardizedPath("../c/./d", "/a/b")             // "/a/c/d"
//
// Components are read by uriparser. Text outside ASCII, which RFC 3986 leaves
// to IRIs, is accepted: only for the parser its bytes are percent-encoded,
// while the components are taken from the text as typed. Paths are bytes on
// Linux, so the path helpers never alter a byte they keep and never touch the
// disk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

class Url {
  public:
    // An absolute URL or a relative reference. Refused: what RFC 3986 does not
    // allow (spaces, control characters, stray "%", ...), empty text, text that
    // is not valid UTF-8 and a port above 65535.
    static std::optional<Url> parse(std::string_view text);

    // The file URL of a path: "file://" and the path, with every byte outside
    // the characters a path segment may hold percent-encoded, so filePath()
    // gives back the same bytes. A relative path is taken from the root.
    static Url fileURL(std::string_view absolutePath);

    // The text exactly as it was parsed.
    const std::string &absoluteString() const { return text_; }

    // As typed; empty for a relative reference.
    std::string_view scheme() const { return std::string_view(text_).substr(0, schemeLength_); }
    // True when the scheme equals `name` without regard to ASCII case.
    bool hasScheme(std::string_view name) const;
    bool isFileURL() const { return hasScheme("file"); }

    // Without the brackets of an IP literal and percent-decoded (a host whose
    // decoded bytes are not UTF-8 stays as typed). None without an authority;
    // empty for an empty host, as in "file:///tmp".
    const std::optional<std::string> &host() const { return host_; }
    std::optional<int> port() const { return port_; }
    bool hasUserInfo() const { return hasUserInfo_; }

    // The path as typed, percent-encoding kept.
    std::string_view path() const {
        return std::string_view(text_).substr(pathOffset_, pathLength_);
    }
    // The path percent-decoded to bytes: the file-system path of a file URL.
    std::string filePath() const;

    bool operator==(const Url &other) const { return text_ == other.text_; }

  private:
    Url() = default;

    std::string text_;
    std::size_t schemeLength_ = 0;
    std::size_t pathOffset_ = 0;
    std::size_t pathLength_ = 0;
    std::optional<std::string> host_;
    std::optional<int> port_;
    bool hasUserInfo_ = false;
};

// The path made absolute against `workingDirectory` (when relative) with "."
// and ".." resolved by name: repeated "/" collapse, ".." at the root stays at
// the root, and a trailing "/" is dropped except for "/" itself. Symbolic
// links are not resolved; the disk is not read.
std::string standardizedPath(std::string_view path, std::string_view workingDirectory);

// The process's working directory; "/" when it cannot be named (removed, or
// beyond reach).
std::string currentWorkingDirectory();

// standardizedPath against the working directory, which is only asked for a
// relative path.
std::string absoluteStandardizedPath(std::string_view path);

// The path without its last component and the "/" before it: "/a/b/c.txt"
// gives "/a/b", "/a" and "/" give "/", "a" gives "". A trailing "/" is ignored.
std::string deletingLastPathComponent(std::string_view path);

// The last component: "/a/b/c.txt" gives "c.txt", "/a/b/" gives "b", "/" gives
// "/", "" gives "".
std::string lastPathComponent(std::string_view path);

// The component added after one "/": trailing "/" of `base` do not double
// ("/a/" and "b" give "/a/b", "/" and "b" give "/b"); an empty base gives the
// component alone.
std::string appendingPathComponent(std::string_view base, std::string_view component);

// The path without the extension of its last component: "/a/Mail.app" gives
// "/a/Mail", "/a/b.tar.gz" gives "/a/b.tar". A component whose only "." is its
// first or last character has no extension (".profile", "notes.").
std::string deletingPathExtension(std::string_view path);

// Whether `path` begins with `folder` followed by "/": lexical and byte for
// byte, so "/a/bc" is not inside "/a/b" and a folder is not inside itself.
// Neither text is standardised here.
bool isInsideFolder(std::string_view path, std::string_view folder);

} // namespace moorlane
