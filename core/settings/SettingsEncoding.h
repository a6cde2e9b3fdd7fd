// The one way a settings document becomes the bytes of a settings file, and the limit those
// bytes must keep. The document's operations measure a changed copy through encodedSize
// before they report success, so a change the file could not hold is refused where it is
// made; the file store writes what encode gives.
//
//     Bytes bytes = SettingsEncoding::encode(settings);          // or throws
//     (void)SettingsEncoding::encodedSize(candidate);            // the same checks, no bytes
#pragma once

#include "foundation/Bytes.h"

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace moorlane {

class DockSettings;
class PresetList;

// The presets of a document as a settings file holds them: `text`, the value of its top-level
// "presets" member, is what the encoding wrote for `presets`, which a ready read decoded from it
// and validated (SettingsRead::writtenPresets). A document whose presets are still that very
// list (PresetList::sharesWith) is encoded with the text as it is, and not validated again. The
// encoding does not copy the text: it must outlive what is encoded with it.
struct WrittenPresets {
    const PresetList *presets = nullptr;
    std::string_view text;
};

// Why settings bytes cannot be stored or read as a settings file. Known to callers as
// SettingsStore::StoreError.
class SettingsStoreError : public std::exception {
  public:
    enum class Kind { tooLarge, notReadable, conflict };

    static SettingsStoreError tooLarge(std::int64_t bytes) { return {Kind::tooLarge, bytes}; }
    static SettingsStoreError notReadable() { return {Kind::notReadable, 0}; }
    static SettingsStoreError conflict() { return {Kind::conflict, 0}; }

    Kind kind() const { return kind_; }
    // The encoded size, for tooLarge.
    std::int64_t bytes() const { return bytes_; }
    const char *what() const noexcept override { return description_.c_str(); }

  private:
    SettingsStoreError(Kind kind, std::int64_t bytes);

    Kind kind_;
    std::int64_t bytes_;
    std::string description_;
};

struct SettingsEncoding {
    SettingsEncoding() = delete;

    // The largest settings document that is written (4 MiB).
    static constexpr std::int64_t maxFileSize = 4194304;

    // The bytes of a settings file for the document: on a copy, the dock positions are remembered
    // for the active display set, unreferenced icon assets dropped, the tabs validated, and the
    // result encoded pretty-printed with sorted keys. Throws the validation's error, an
    // EncodingError, or tooLarge beyond maxFileSize. The caller's value is unchanged.
    static Bytes encode(const DockSettings &settings);
    // The same bytes, taking the presets' text from `written` while they are its list.
    static Bytes encode(const DockSettings &settings, const WrittenPresets &written);
    // The byte count encode would give, after the same steps and with the same errors, without
    // writing the bytes: for callers that only need to know the document can still be stored.
    static std::int64_t encodedSize(const DockSettings &settings);

    // What encodedSize finds for a document whose validateTabs() has just passed, unchanged
    // since: it is not validated a second time (a copy prepared for storing still is).
    struct Measure {
        std::int64_t bytes = 0;
        // The document is stored as it is (see isOwnStoredForm).
        bool ownStoredForm = false;
        // Its bytes are exactly the ones it was compared with.
        bool sameBytes = false;

        bool operator==(const Measure &) const = default;
    };
    // `written`: presets measured as their text while the document shares their list.
    static Measure measureValidated(const DockSettings &settings,
                                    const WrittenPresets *written = nullptr);
    // The same, comparing the bytes it would be stored as with `stored` (a file it was read from).
    static Measure measureValidated(const DockSettings &settings,
                                    std::span<const std::uint8_t> stored,
                                    const WrittenPresets *written = nullptr);
    // Whether `text` is exactly what the encoding writes for the presets as the value of the
    // document's "presets" member.
    static bool writesPresets(const PresetList &presets, std::string_view text);
    // Whether storing the document leaves it as it is: the docks' positions are remembered for
    // the active display set already and every icon asset is referenced.
    static bool isOwnStoredForm(const DockSettings &settings);
};

} // namespace moorlane
