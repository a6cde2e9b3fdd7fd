// The minimal report for support: version, build, the system's version and a fresh reference,
// nothing else (no paths, names, settings, event history or crash reports). The same text is
// shown for review, saved, copied and put in a mail draft.
//
//     SupportReport report = SupportReport::make("1.4", "412", "Debian 12 (6.1.0)",
//     Uuid::random()); report.text;   // {"build": "412", "errorReference": "…", "macOS": "…",
//     "version": "1.4"}\n SupportReport::emailDraftURL(report, "support@maker.test");   //
//     mailto:…?subject=…&body=…
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"

#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

struct SupportReport {
    std::string text;
    std::string suggestedFileName = "Moorlane Report.txt";

    // The text's UTF-8 bytes.
    Bytes data() const;

    // Four text members, keys sorted, pretty-printed, "/" as it is, one line feed at the end.
    // Bytes that are not UTF-8 are replaced, so making a report cannot fail.
    static SupportReport make(std::string_view version, std::string_view build,
                              std::string_view systemVersion, const Uuid &errorReference);
    // This process's report: the bundle's version and build (empty when they are no texts),
    // the system's version and a fresh reference.
    static SupportReport makeCurrent();

    // The system's version as the report names it: the PRETTY_NAME of an os-release text and
    // the kernel release in parentheses; either alone when the other is missing.
    static std::string systemVersion(std::string_view osRelease, std::string_view kernelRelease);
    // The same from /etc/os-release (read up to osReleaseLimit bytes) and the running kernel.
    static std::string currentSystemVersion();
    static constexpr std::size_t osReleaseLimit = 65536;

    // A draft to `address` with the subject "Moorlane: Support" and the text as its body;
    // nothing for an empty address.
    static std::optional<Url> emailDraftURL(const SupportReport &report, std::string_view address);
};

} // namespace moorlane
