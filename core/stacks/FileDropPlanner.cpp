#include "core/stacks/FileDropPlanner.h"

#include "foundation/Url.h"

#include "platform/Platform.h"
#include "platform/files/Files.h"

namespace moorlane {

namespace {

using Action = FileDropPlanner::Action;
using Allowed = FileDropPlanner::Allowed;
using Modifiers = FileDropPlanner::Modifiers;

// Whether the destination is the source or lies anywhere inside it. The walk goes up through
// "..", which the kernel resolves on the real tree, so neither the spelling of either path nor
// links along it can hide the relation. Unknown (something cannot be examined, or the root is
// not reached) counts as inside.
bool mayLieInside(const std::string &destination, const std::string &source,
                  const FileDropPlanner::FileFacts &files) {
    const auto sourceIdentity = files.identity(source);
    if (!sourceIdentity) {
        return true;
    }
    std::string path = destination;
    auto current = files.identity(path);
    for (int depth = 0; current && depth < FileDropPlanner::maximumDepth; ++depth) {
        if (*current == *sourceIdentity) {
            return true;
        }
        path += "/..";
        const auto parent = files.identity(path);
        // Only the root is its own parent.
        if (parent && *parent == *current) {
            return false;
        }
        current = parent;
    }
    return true;
}

Action copyIf(Allowed allowed) {
    return allowed.containsAny({Allowed::copy, Allowed::generic}) ? Action::copy : Action::none;
}

Action moveIf(Allowed allowed) {
    return allowed.containsAny({Allowed::generic, Allowed::move}) ? Action::move : Action::none;
}

} // namespace

FileDropPlanner::Action FileDropPlanner::action(const Drop &drop, const FileFacts &files) {
    if (drop.isApplication || drop.destinationReadOnly || drop.alreadyThere) {
        return Action::none;
    }
    // The spelled forms are checked first; they need no disk.
    if (deletingLastPathComponent(drop.source) == drop.destination ||
        drop.source == drop.destination ||
        (drop.destination.size() > drop.source.size() &&
         drop.destination.starts_with(drop.source) &&
         drop.destination[drop.source.size()] == '/')) {
        return Action::none;
    }
    if (mayLieInside(drop.destination, drop.source, files)) {
        return Action::none;
    }

    const Modifiers modifiers = drop.modifiers;
    if (modifiers.contains({Modifiers::option, Modifiers::command}) ||
        modifiers.contains(Modifiers::control)) {
        return Action::none;
    }
    if (modifiers.contains(Modifiers::option)) {
        return copyIf(drop.allowed);
    }
    if (modifiers.contains(Modifiers::command)) {
        return drop.sourceReadOnly ? Action::none : moveIf(drop.allowed);
    }
    if (!drop.sameVolume || drop.sourceReadOnly) {
        return copyIf(drop.allowed);
    }
    return moveIf(drop.allowed);
}

FileDropPlanner::FileFacts FileDropPlanner::FileFacts::system() {
    FileFacts facts;
    facts.identity = [](const std::string &path) -> std::optional<FileIdentity> {
        // A NUL would end the path early and name another file.
        if (path.find('\0') != std::string::npos) {
            return std::nullopt;
        }
        const auto found = platform::Platform::current().files->facts(path, /*followLinks=*/true);
        if (!found || !found->exists) {
            return std::nullopt;
        }
        return found->identity;
    };
    return facts;
}

} // namespace moorlane
