#include "core/model/ApplicationFolders.h"

namespace moorlane {

namespace {

std::string appendingComponent(std::string_view base, std::string_view component) {
    while (base.size() > 1 && base.back() == '/') {
        base.remove_suffix(1);
    }
    std::string result(base);
    if (!result.empty() && result.back() != '/') {
        result += '/';
    }
    result += component;
    return result;
}

// "/" followed by the path's pieces with empty pieces and "." dropped and each ".." taking back
// the piece before it (none at the top).
std::string lexicallyResolved(std::string_view path) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view piece = path.substr(start, end - start);
        if (piece == "..") {
            if (!pieces.empty()) {
                pieces.pop_back();
            }
        } else if (!piece.empty() && piece != ".") {
            pieces.push_back(piece);
        }
        start = end + 1;
    }
    std::string resolved;
    resolved.reserve(path.size() + 1);
    for (std::string_view piece : pieces) {
        resolved += '/';
        resolved += piece;
    }
    return resolved.empty() ? "/" : resolved;
}

} // namespace

std::vector<std::string> ApplicationFolders::roots(std::string_view home) {
    return {"/Applications", appendingComponent(home, "Applications"), "/System/Applications",
            "/System/Library/CoreServices", "/System/Cryptexes/App/System/Applications"};
}

bool ApplicationFolders::contains(std::string_view path, std::string_view home) {
    const std::string resolved = lexicallyResolved(path);
    for (const std::string &root : roots(home)) {
        if (resolved.size() > root.size() && resolved.starts_with(root) &&
            resolved[root.size()] == '/') {
            return true;
        }
    }
    return false;
}

} // namespace moorlane
