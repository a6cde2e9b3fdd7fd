// Whether one file dropped onto a folder tile, or into an open folder stack, is moved, copied
// or refused. The caller gathers the facts of the drag; the planner combines them, asks the disk
// only for file identities and performs nothing. A `none` for any file refuses the whole drop.
//
//     using Planner = FileDropPlanner;
//     auto action = Planner::action(
//         {.source = "/home/ana/report.pdf", .destination = "/home/ana/Archive",
//          .sameVolume = true, .allowed = {Planner::Allowed::copy, Planner::Allowed::move}},
//         Planner::FileFacts::system());                            // Action::move
//
// Source and destination are meant to be standardised, link-resolved paths without a trailing
// "/". Whether the destination lies inside the source is still decided by file identity, not
// by spelling: the destination's real ancestors are walked through "..", so no spelling of a
// folder ("/a/b/", "/a/./b", "/a/c/../b", a link, another letter case on a case-insensitive
// volume) lets it be copied or moved into itself. The file facts come through FileFacts, so
// the planning runs in tests without a disk.
#pragma once

#include "platform/files/FileFacts.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace moorlane {

namespace internal {

// A set of flags held in an integer whose bits are those of the platform, so a caller can
// translate a platform mask bit by bit.
template <class Set> struct FlagSet {
    std::uint64_t rawValue = 0;

    constexpr FlagSet() = default;
    constexpr explicit FlagSet(std::uint64_t raw) : rawValue(raw) {}

    constexpr bool isEmpty() const { return rawValue == 0; }
    // Every flag of `members` is in the set.
    constexpr bool contains(const Set &members) const {
        return (rawValue & members.rawValue) == members.rawValue;
    }
    // Some flag of `members` is in the set.
    constexpr bool containsAny(const Set &members) const {
        return (rawValue & members.rawValue) != 0;
    }

    friend constexpr Set operator|(const Set &a, const Set &b) {
        return Set(a.rawValue | b.rawValue);
    }
    friend constexpr Set operator&(const Set &a, const Set &b) {
        return Set(a.rawValue & b.rawValue);
    }
    friend constexpr bool operator==(const Set &a, const Set &b) {
        return a.rawValue == b.rawValue;
    }

  protected:
    static constexpr std::uint64_t combined(std::initializer_list<Set> members) {
        std::uint64_t raw = 0;
        for (const Set &member : members) {
            raw |= member.rawValue;
        }
        return raw;
    }
};

} // namespace internal

class FileDropPlanner {
  public:
    FileDropPlanner() = delete;

    enum class Action { move, copy, none };

    // The operations the drag source allows.
    struct Allowed : internal::FlagSet<Allowed> {
        using FlagSet::FlagSet;
        constexpr Allowed() = default;
        constexpr Allowed(std::initializer_list<Allowed> members) : FlagSet(combined(members)) {}

        static const Allowed copy;
        static const Allowed link;
        static const Allowed generic;
        static const Allowed move;
    };

    // The modifier keys held at the drop.
    struct Modifiers : internal::FlagSet<Modifiers> {
        using FlagSet::FlagSet;
        constexpr Modifiers() = default;
        constexpr Modifiers(std::initializer_list<Modifiers> members)
            : FlagSet(combined(members)) {}

        static const Modifiers option;
        static const Modifiers command;
        static const Modifiers control;
    };

    // The facts of one dragged file and its destination folder.
    struct Drop {
        std::string source{};
        std::string destination{};
        // The file's parent folder is the destination, by file identity.
        bool alreadyThere = false;
        bool sameVolume = false;
        bool isApplication = false;
        Allowed allowed{};
        Modifiers modifiers{};
        // The file may only be read where it is, so it cannot be moved away.
        bool sourceReadOnly = false;
        // Nothing may be written into the destination.
        bool destinationReadOnly = false;
    };

    using FileIdentity = platform::FileIdentity;

    // What the planner needs to know of the disk.
    struct FileFacts {
        // The identity of what the path names, links followed; nothing when it cannot be
        // examined (missing, not reachable, a file where a folder is needed).
        std::function<std::optional<FileIdentity>(const std::string &path)> identity;

        // The platform's file facts, links followed.
        static FileFacts system();
    };

    // A folder deeper than this is not walked to the root and the drop is refused.
    static constexpr int maximumDepth = 4096;

    // Refused as well when the source or the destination cannot be examined: an unknown
    // answer never lets a drop through.
    static Action action(const Drop &drop, const FileFacts &files);
};

inline constexpr FileDropPlanner::Allowed FileDropPlanner::Allowed::copy{1};
inline constexpr FileDropPlanner::Allowed FileDropPlanner::Allowed::link{2};
inline constexpr FileDropPlanner::Allowed FileDropPlanner::Allowed::generic{4};
inline constexpr FileDropPlanner::Allowed FileDropPlanner::Allowed::move{16};

inline constexpr FileDropPlanner::Modifiers FileDropPlanner::Modifiers::option{1};
inline constexpr FileDropPlanner::Modifiers FileDropPlanner::Modifiers::command{2};
inline constexpr FileDropPlanner::Modifiers FileDropPlanner::Modifiers::control{4};

} // namespace moorlane
