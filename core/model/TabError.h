// The one error of the tab and layout operations, of the validation of the tabs document and
// of the layers that edit tab content. Texts for people are made from its cases elsewhere;
// what() is a technical rendering for logs.
#pragma once

#include "foundation/RawEnum.h"

#include <cstdint>
#include <exception>
#include <string>

namespace moorlane {

class TabError : public std::exception {
  public:
    enum class Kind {
        invalidStructure,
        capacityExceeded,
        missingDock,
        missingSet,
        missingTab,
        staleContent,
        wrongDocument,
        replacedArrangement,
        revisionOverflow,
        backendUnavailable,
        lastTab,
    };

    static TabError invalidStructure(std::string path) {
        return TabError(Kind::invalidStructure, std::move(path), 0, 0);
    }
    static TabError capacityExceeded(std::string path, std::int64_t limit, std::int64_t actual) {
        return TabError(Kind::capacityExceeded, std::move(path), limit, actual);
    }
    // A case without payload.
    static TabError of(Kind kind) { return TabError(kind, {}, 0, 0); }

    Kind kind() const { return kind_; }
    const std::string &path() const { return path_; }
    std::int64_t limit() const { return limit_; }
    std::int64_t actual() const { return actual_; }
    // capacityExceeded of a list's items: "items" of the list edited, or a path ending in
    // ".items" of a list named within the document.
    bool isFullList() const;

    // The same case with equal payloads.
    bool operator==(const TabError &other) const {
        return kind_ == other.kind_ && path_ == other.path_ && limit_ == other.limit_ &&
               actual_ == other.actual_;
    }

    const char *what() const noexcept override { return description_.c_str(); }

  private:
    TabError(Kind kind, std::string path, std::int64_t limit, std::int64_t actual);

    Kind kind_;
    std::string path_;
    std::int64_t limit_;
    std::int64_t actual_;
    std::string description_;
};

// The bare names of the cases ("missingDock"), as messages name them.
template <> struct RawEnumTable<TabError::Kind> {
    using K = TabError::Kind;
    static constexpr RawEnumEntry<K> entries[] = {
        MOORLANE_RAW_CASE(K, invalidStructure), MOORLANE_RAW_CASE(K, capacityExceeded),
        MOORLANE_RAW_CASE(K, missingDock),      MOORLANE_RAW_CASE(K, missingSet),
        MOORLANE_RAW_CASE(K, missingTab),       MOORLANE_RAW_CASE(K, staleContent),
        MOORLANE_RAW_CASE(K, wrongDocument),    MOORLANE_RAW_CASE(K, replacedArrangement),
        MOORLANE_RAW_CASE(K, revisionOverflow), MOORLANE_RAW_CASE(K, backendUnavailable),
        MOORLANE_RAW_CASE(K, lastTab)};
};

} // namespace moorlane
