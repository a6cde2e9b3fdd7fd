// A value as the Encoder (Coding.h) leaves it: a compact tree of its JSON, ready to be written as
// a document.
//
//     const EncodedDocument document = encodeDocument(settings);
//     if (document.textSize() > limit) ...  // counted, nothing written yet
//     Bytes bytes = document.bytes();        // the bytes of writeDocument(encodeValue(settings))
//
// The text is written straight from the tree in exactly the form `writeDocument` gives (two
// spaces of indent, `": "`, keys in byte order, the same escapes and number forms), so stored
// files and their digests do not depend on which of the two wrote them. The tree holds all texts
// in one buffer and all values in two flat lists, so a document near the settings file's size
// limit is built and written without an allocation per value.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/TextMap.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class Encoder;

namespace internal {

// One value of an encoded tree; as a member of an object it carries its member name too.
struct EncodedEntry {
    enum class Kind : std::uint8_t {
        null,
        boolean,
        integer,
        unsignedInteger,
        floating,
        string,
        object,
        array,
        // A value given as the text this writer gives for it (`span.first` in `borrowed`),
        // written as it is: `writtenIndent` is the indentation it was written at.
        written,
        // An object of texts given as the map itself (`span.first` in `maps`), written from it:
        // a document may hold tens of thousands of names, which are then never copied.
        textMap
    };
    // A run in the tree: a text's bytes in `text`, or a container's members in `closed`.
    struct Span {
        std::uint32_t first;
        std::uint32_t count;
    };

    Span key{0, 0};
    Kind kind = Kind::null;
    // Set when the text holds a character JSON escapes; most texts are copied as they are.
    bool keyEscaped = false;
    bool textEscaped = false;
    std::uint16_t writtenIndent = 0;
    union {
        bool boolean;
        std::int64_t integer;
        std::uint64_t unsignedInteger;
        double floating;
        Span span;
    };

    EncodedEntry() : integer(0) {}
};

// The shared state of one encoding run; every Encoder of the run writes into it.
struct EncodedTree {
    // Member names and texts, unescaped, back to back.
    std::string text;
    // The members of the containers still being encoded: each open container's members lie
    // above those of the container it belongs to.
    std::vector<EncodedEntry> open;
    // The members of finished containers, each container's together (objects' sorted).
    std::vector<EncodedEntry> closed;
    EncodedEntry root;
    // The texts of values given as written, which their caller keeps: near the size limit such
    // a text is most of the document, and a copy of it would be the largest part of the tree.
    std::vector<std::string_view> borrowed;
    // The maps of texts written from the maps themselves (Encoder::textMapValue): a std::map
    // its caller keeps unchanged as long as the document, or a copy of a TextMap's shared lists.
    struct TextMapHeld {
        const std::map<std::string, std::string> *borrowed = nullptr;
        TextMap shared;

        // Calls `read` with the map held, whichever of the two it is.
        template <class Read> void visit(const Read &read) const {
            if (borrowed != nullptr) {
                read(*borrowed);
            } else {
                read(shared);
            }
        }
    };
    std::vector<TextMapHeld> maps;
    // Whether the root's caller lets maps of texts be borrowed.
    bool borrowsTextMaps = false;

    std::string_view textOf(EncodedEntry::Span span) const {
        return std::string_view(text).substr(span.first, span.count);
    }
    std::string_view writtenOf(const EncodedEntry &entry) const {
        return borrowed[entry.span.first];
    }
    const TextMapHeld &mapOf(const EncodedEntry &entry) const { return maps[entry.span.first]; }
};

// Whether JSON writes the text other than as it is: quotation marks, reverse solidi and control
// characters are escaped.
bool needsEscaping(std::string_view text);

// The entry as nlohmann JSON, for callers that work on JSON values.
nlohmann::json toJson(const EncodedTree &tree, const EncodedEntry &entry);

} // namespace internal

class EncodedDocument {
  public:
    EncodedDocument(EncodedDocument &&) noexcept = default;
    EncodedDocument &operator=(EncodedDocument &&) noexcept = default;
    ~EncodedDocument();

    // The byte count of text(), known without writing it (counted once, on the first ask or by
    // the first comparison; a document is used by one thread at a time).
    std::size_t textSize() const { return counted().size; }
    // The byte count of the same value written inside a document `indent` spaces deeper than
    // its root: every line after the first starts that much further in.
    std::size_t textSize(std::size_t indent) const {
        const Count &count = counted();
        return count.size + indent * count.lineBreaks;
    }
    // Pretty printed with sorted keys: the same bytes as writeDocument of json().
    std::string text() const;
    Bytes bytes() const;
    nlohmann::json json() const;
    // Whether text() would be exactly these bytes; the text is written a window at a time and
    // compared, never kept whole. `indent`: as the value is written inside a document that many
    // spaces deeper than its root (see textSize).
    bool writes(std::span<const std::uint8_t> bytes, std::size_t indent = 0) const;

  private:
    friend class Encoder;
    explicit EncodedDocument(std::unique_ptr<internal::EncodedTree> tree);

    struct Count {
        std::size_t size = 0;
        std::size_t lineBreaks = 0;
    };
    const Count &counted() const;

    std::unique_ptr<internal::EncodedTree> tree_;
    // A comparison walks the whole text too, and counts it as it goes: a document that is
    // compared before it is measured is walked once instead of twice.
    mutable std::optional<Count> count_;
};

// Appends `text`, which must be valid UTF-8, as the JSON library's writer escapes a string's
// contents (without the quotes), for a writer that puts a long text into JSON itself.
void appendJsonEscaped(std::string &out, std::string_view text);

} // namespace moorlane
