/*
 * Keeps recent dock events in memory and in a line-based file. Construction runs in a fixed order:
 * check the folder, take the lock, delete leftovers, then load the file. After that, append and
 * snapshot both begin with maintain, which drops old records and calls compact when the file has
 * to follow. append then either writes its batch at the end of the file or leaves the work to
 * compact, the one place where the events file is replaced. These steps share records_, size_,
 * sequence_ and highWater_, and the problems they detect are thrown as a Failure with its kind.
 */
#include "core/transfer/DockDiagnosticsJournal.h"

#include "foundation/JSONParser.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace moorlane {

namespace {

using FailureKind = DockDiagnosticsJournal::Failure::Kind;
using diagnostics::Event;

constexpr std::string_view eventsName = "events.jsonl";
constexpr std::string_view lockName = "writer.lock";
// The temporary name of a rewrite in the file format's first form; a
// staged rewrite of Files is ".events.jsonl.<pid>-<UUID>.tmp".
constexpr std::string_view oldTemporaryName = "events.tmp";
// Equals the length of lockBytes: 23 characters and the line feed. The two must change together,
// because this is both the largest lock file accepted and a part of the byte budget.
constexpr std::int64_t lockSize = 24;
constexpr std::size_t lineDepth = 4;

// Being noreturn, it lets callers use a result straight after the check that calls it, as
// parseLine does with *parsed.
[[noreturn]] void fail(FailureKind kind) { throw DockDiagnosticsJournal::Failure(kind); }

// A view without a copy: the text must outlive the span.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

// Equal sizes plus every listed key present leaves no room for an extra key, provided that the
// list itself names no key twice.
bool hasExactKeys(const nlohmann::json &object, std::initializer_list<std::string_view> keys) {
    if (!object.is_object() || object.size() != keys.size()) {
        return false;
    }
    return std::all_of(keys.begin(), keys.end(),
                       [&](std::string_view key) { return object.contains(key); });
}

nlohmann::json parseLine(std::string_view line) {
    auto parsed = parseJSON(line, lineDepth);
    if (!parsed) {
        fail(FailureKind::corrupt);
    }
    return std::move(*parsed);
}

std::string headerLine(std::uint64_t sequence, double highWater) {
    const nlohmann::json header{
        {"format", DockDiagnosticsJournal::format},
        {"highWater", highWater},
        {"sequence", sequence},
    };
    return header.dump() + "\n";
}

// dump without an indent puts no line breaks in its output and escapes a line feed inside a
// string, so the one added here is the only one in the record. load relies on this when it splits
// the file at line feeds.
std::string recordLine(std::uint64_t sequence, const Event &event) {
    const nlohmann::json line{{"event", diagnostics::encode(event)}, {"sequence", sequence}};
    return line.dump() + "\n";
}

bool isStagedRewrite(std::string_view name) {
    const std::string_view prefix = ".events.jsonl.";
    const std::string_view suffix = ".tmp";
    // The length test keeps prefix and suffix from sharing a dot: ".events.jsonl.tmp" has 17
    // characters, starts and ends as asked, yet is no staged name, as more than 14 + 4 are needed.
    return name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
           name.ends_with(suffix);
}

// The event test: what may enter the journal.
bool isAcceptable(const Event &event) {
    // Both ends are included: 0 and 256 pass, -1 and 257 do not. The same test runs on loading and
    // in next, so a record that next accepted is not refused for its numbers at the next opening.
    const auto number = [](std::int64_t value) { return value >= 0 && value <= 256; };
    return std::isfinite(event.time) && event.time >= 0 && number(event.dock) &&
           number(event.display);
}

} // namespace

// Returns string literals, so nothing is allocated under noexcept. The switch has no default
// branch, which lets a compiler warn when a new kind lacks its text.
const char *DockDiagnosticsJournal::Failure::what() const noexcept {
    switch (kind_) {
    case FailureKind::unsafePath:
        return "The diagnostics folder or one of its files is not safe to use.";
    case FailureKind::busy:
        return "Another process writes the diagnostics journal.";
    case FailureKind::corrupt:
        return "The diagnostics journal is damaged.";
    case FailureKind::io:
        return "The diagnostics journal could not be read or written.";
    case FailureKind::capacity:
        return "The diagnostics journal is out of room.";
    }
    return "The diagnostics journal failed.";
}

DockDiagnosticsJournal::DockDiagnosticsJournal(platform::Files &files, const Path &directory,
                                               double now, double retention,
                                               std::int64_t maximumBytes)
    : files_(files), directory_(directory) {
    // Written as !(retention > 0) so that NaN is refused too; an infinite retention passes and is
    // cut to longestRetention below.
    if (maximumBytes < 4096 || !(retention > 0) || !std::isfinite(now) || now < 0) {
        fail(FailureKind::capacity);
    }
    retention_ = std::min(longestRetention, retention);
    // The lock file, the events file and a rewrite's staged copy together
    // stay within the budget.
    fileLimit_ = (std::min(maximumBytes, largestBudget) - lockSize) / 2;
    // Stands only when the events file is empty; otherwise load replaces it with the stored value.
    highWater_ = now;
    openFolder(directory);
    // The lock comes before the next two steps: without it, removeLeftovers could delete the
    // staged copy that another process is about to publish, and load could read a file still being
    // written.
    takeWriterLock();
    removeLeftovers();
    load(now);
    updatePeak();
}

void DockDiagnosticsJournal::openFolder(const Path &directory) {
    if (!directory.is_absolute()) {
        fail(FailureKind::unsafePath);
    }
    Path walked = "/";
    bool any = false;
    for (const auto &piece : directory.relative_path()) {
        // A trailing slash yields an empty last piece, which is no folder name.
        if (piece.empty()) {
            continue;
        }
        if (piece == "." || piece == "..") {
            fail(FailureKind::unsafePath);
        }
        any = true;
        // Every folder on the way must already be a folder, not a link to one.
        if (walked != "/") {
            // Looks at the path before the current piece is added, so the last folder is not
            // examined here. For "/a/b/c" the loop checks "/a" and "/a/b"; "/a/b/c" may not exist
            // yet and is checked after makeFolder.
            auto facts = files_.facts(walked, false);
            if (!facts.ok() || !facts->exists || !facts->isDirectory) {
                fail(FailureKind::unsafePath);
            }
        }
        walked /= piece;
    }
    // Reached for "/" alone, which has no piece to use as the journal's own folder.
    if (!any) {
        fail(FailureKind::unsafePath);
    }
    // An existing entry is no error here, because the facts read next decide whether it is a
    // folder of this user with mode 0700. A folder with another mode is refused, not changed.
    if (auto made = files_.makeFolder(walked, 0700, false);
        !made.ok() && made.error().code != EEXIST) {
        fail(FailureKind::io);
    }
    auto facts = files_.facts(walked, false);
    if (!facts.ok() || !facts->exists || !facts->isDirectory || facts->uid != geteuid() ||
        facts->mode != 0700) {
        fail(FailureKind::unsafePath);
    }
    auto opened = files_.openFolder(walked);
    if (!opened.ok()) {
        fail(FailureKind::unsafePath);
    }
    // openFolder follows links: the folder opened must be the one examined.
    auto openedFacts = files_.openedFacts(*opened);
    if (!openedFacts.ok() || openedFacts->identity != facts->identity) {
        fail(FailureKind::unsafePath);
    }
    directory_ = walked;
    folder_ = std::move(*opened);
}

void DockDiagnosticsJournal::takeWriterLock() {
    const Path lockPath = directory_ / lockName;
    auto taken = platform::FileLock::tryExclusive(lockPath, 0600);
    if (auto *error = std::get_if<platform::FileLock::Error>(&taken)) {
        fail(error->failure == platform::FileLock::Failure::busy ? FailureKind::busy
                                                                 : FailureKind::unsafePath);
    }
    // Stored before the content is looked at, so the lock is already held when the bytes below are
    // read or first written.
    lock_.emplace(std::move(std::get<platform::FileLock>(taken)));
    auto content = files_.openForAppending(lockPath, 0600);
    if (!content.ok()) {
        fail(FailureKind::unsafePath);
    }
    validate(*content, lockSize);
    // Asks for one byte more than a correct file holds, so that longer content shows up as a
    // mismatch instead of being cut to a matching 24 bytes.
    auto bytes = files_.readOpened(*content, lockSize + 1);
    if (!bytes.ok()) {
        fail(FailureKind::io);
    }
    const std::string_view text(reinterpret_cast<const char *>(bytes->data()), bytes->size());
    // An empty file is a new one, or one whose first write never happened, and receives the
    // marker. Any other difference, a partly written marker included, is refused.
    if (text.empty()) {
        if (!files_.writeOpened(*content, bytesOf(lockBytes)).ok()) {
            fail(FailureKind::io);
        }
    } else if (text != lockBytes) {
        fail(FailureKind::corrupt);
    }
}

// A rewrite that a crash interrupted is never the valid journal, whatever it
// holds: the events file is. Deleting it keeps the folder within budget.
void DockDiagnosticsJournal::removeLeftovers() {
    auto entries = files_.list(directory_);
    if (!entries.ok()) {
        fail(FailureKind::io);
    }
    for (const auto &entry : *entries) {
        if (entry.rawName != oldTemporaryName && !isStagedRewrite(entry.rawName)) {
            continue;
        }
        // Only a regular file of this user with a single link is deleted; a folder or link under
        // such a name stops the opening instead.
        if (!entry.facts.isRegular || entry.facts.links != 1 || entry.facts.uid != geteuid()) {
            fail(FailureKind::unsafePath);
        }
        if (!files_.remove(directory_ / entry.rawName, false).ok()) {
            fail(FailureKind::io);
        }
    }
}

// Asks about the open handle, not the path, so the answer holds for the very file that is read or
// written afterwards. A file over the maximum is reported as unsafePath like the other mismatches.
void DockDiagnosticsJournal::validate(const platform::FileHandle &file,
                                      std::int64_t maximum) const {
    auto facts = files_.openedFacts(file);
    if (!facts.ok() || !facts->isRegular || facts->uid != geteuid() || facts->links != 1 ||
        facts->mode != 0600 || facts->size > static_cast<std::uint64_t>(maximum)) {
        fail(FailureKind::unsafePath);
    }
}

void DockDiagnosticsJournal::load(double now) {
    auto opened = files_.openForAppending(directory_ / eventsName, 0600);
    if (!opened.ok()) {
        fail(FailureKind::unsafePath);
    }
    journal_ = std::move(*opened);
    validate(journal_, fileLimit_);
    // The extra byte reveals a file that grew past the limit after validate had read its size.
    auto bytes = files_.readOpened(journal_, static_cast<std::size_t>(fileLimit_) + 1);
    if (!bytes.ok()) {
        fail(FailureKind::io);
    }
    if (bytes->size() > static_cast<std::size_t>(fileLimit_)) {
        fail(FailureKind::capacity);
    }
    size_ = static_cast<std::int64_t>(bytes->size());
    if (bytes->empty()) {
        // A new file gets its header line through the same staged rewrite as later ones, so
        // appends can count on a header being there.
        compact(now, false);
        return;
    }
    std::string_view text(reinterpret_cast<const char *>(bytes->data()), bytes->size());
    const auto lastFeed = text.rfind('\n');
    if (lastFeed == std::string_view::npos) {
        fail(FailureKind::corrupt); // not even the header line is whole
    }
    // A failed append can leave part of a line behind: the lines before it
    // are whole and stay, and the file is rewritten without the torn piece
    // so that the next append starts on a line of its own.
    const bool torn = lastFeed + 1 != text.size();
    text = text.substr(0, lastFeed);

    bool first = true;
    std::uint64_t previous = 0;
    std::size_t start = 0;
    // The final line feed was cut off above, so the last line ends at text.size(). For "H\nR" the
    // lines end at 1 and 3, start becomes 4 and the loop stops. An empty line anywhere is refused.
    while (start <= text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) {
            fail(FailureKind::corrupt);
        }
        const nlohmann::json object = parseLine(line);
        if (first) {
            first = false;
            if (!hasExactKeys(object, {"format", "highWater", "sequence"})) {
                fail(FailureKind::corrupt);
            }
            const auto &formatValue = object.at("format");
            const auto &high = object.at("highWater");
            const auto &sequence = object.at("sequence");
            if (!formatValue.is_string() || formatValue.get_ref<const std::string &>() != format ||
                !high.is_number() || !sequence.is_number_unsigned()) {
                fail(FailureKind::corrupt);
            }
            const double highWater = high.get<double>();
            if (!std::isfinite(highWater) || highWater < 0) {
                fail(FailureKind::corrupt);
            }
            sequence_ = sequence.get<std::uint64_t>();
            highWater_ = highWater;
            continue;
        }
        if (!hasExactKeys(object, {"event", "sequence"}) ||
            !object.at("sequence").is_number_unsigned()) {
            fail(FailureKind::corrupt);
        }
        Record record;
        // Turns whatever standard exception the decoder throws into this class's own Failure, so
        // callers see a damaged event as corrupt.
        try {
            record.event = diagnostics::decodeEvent(object.at("event"));
        } catch (const std::exception &) {
            fail(FailureKind::corrupt);
        }
        record.sequence = object.at("sequence").get<std::uint64_t>();
        // Numbers must rise strictly but may have gaps. previous starts at 0, so a record numbered
        // 0 is refused. More than maxRecords records also means damage, since append and compact
        // do not leave that many in the file.
        if (record.sequence <= previous || !isAcceptable(record.event) ||
            records_.size() >= maxRecords) {
            fail(FailureKind::corrupt);
        }
        previous = record.sequence;
        // Appends do not touch the header, so its two values may be older than the records after
        // it. With 1000 in the header and a last record at 1500, opening at 1200 must still count
        // as a clock that went back.
        sequence_ = std::max(sequence_, record.sequence);
        highWater_ = std::max(highWater_, record.event.time);
        records_.push_back(std::move(record));
    }
    const auto rewrites = compactions_;
    maintain(now);
    // When maintain has already rewritten the file, the torn piece is gone and a second rewrite
    // would be wasted.
    if (torn && compactions_ == rewrites) {
        compact(now, false);
    }
}

DockDiagnosticsJournal::Record DockDiagnosticsJournal::next(const Event &event) {
    // The last number handed out is one below the largest 64-bit value; after that each call
    // fails, so the counter cannot wrap to 0 and break the rising order that load demands.
    if (!isAcceptable(event) || sequence_ >= std::numeric_limits<std::uint64_t>::max() - 1) {
        fail(FailureKind::corrupt);
    }
    ++sequence_;
    return Record{sequence_, event, recordLine(sequence_, event)};
}

void DockDiagnosticsJournal::maintain(double now) {
    if (!std::isfinite(now) || now < 0) {
        fail(FailureKind::corrupt);
    }
    // An equal time is not a step back. With highWater_ at 5000 and now at 4000, all records go
    // and a single marker at 4000 remains; its number continues from sequence_ and does not
    // restart.
    if (highWater_ > now) {
        // The clock went back: times of the old records mean nothing now.
        records_.clear();
        Event marker{.time = now,
                     .elapsedMS = 0,
                     .session = Uuid::random(),
                     .kind = diagnostics::Kind::clockRollback,
                     .before = diagnostics::State::unknown,
                     .after = diagnostics::State::unknown,
                     .reason = diagnostics::Reason::clockRollback};
        records_.push_back(next(marker));
        compact(now, false);
        highWater_ = now;
        return;
    }
    const double expiredUpTo = now - retention_;
    const bool anyExpired = std::any_of(records_.begin(), records_.end(), [&](const Record &r) {
        return r.event.time <= expiredUpTo;
    });
    if (!anyExpired) {
        highWater_ = now;
        return;
    }
    // Records expiring within the next minute go in the same rewrite, so a
    // steady stream causes about one rewrite a minute, not one per drain.
    const double cutOff = std::min(expiredUpTo + std::min(retention_ / 10, 60.0), now);
    std::erase_if(records_, [&](const Record &r) { return r.event.time <= cutOff; });
    compact(now, false);
    highWater_ = now;
}

void DockDiagnosticsJournal::append(std::span<const Event> events, double now) {
    if (events.size() > maxBatch) {
        fail(FailureKind::capacity);
    }
    maintain(now);
    std::string batch;
    for (const Event &event : events) {
        // The lower bound is exclusive, matching maintain, which treats a time equal to now -
        // retention_ as expired. Skipped events use up no sequence number.
        if (!(event.time > now - retention_ && event.time <= now)) {
            continue;
        }
        Record record = next(event);
        batch += record.line;
        records_.push_back(std::move(record));
    }
    highWater_ = std::max(highWater_, now);
    // Both limits are tested with the new records already in records_. When either is passed, the
    // batch is not written on its own: the compact call below writes it as part of the whole file.
    if (size_ + static_cast<std::int64_t>(batch.size()) <= fileLimit_ &&
        records_.size() <= maxRecords) {
        if (!batch.empty()) {
            if (!files_.writeOpened(journal_, bytesOf(batch)).ok()) {
                fail(FailureKind::io);
            }
            size_ += static_cast<std::int64_t>(batch.size());
            ++appendWrites_;
            updatePeak();
        }
        return;
    }
    compact(now, true);
}

void DockDiagnosticsJournal::compact(double now, bool trim) {
    const std::string header = headerLine(sequence_, now);
    // Trimming goes down to three quarters of each limit, not just below it. After 8193 records,
    // 6144 stay, so the count forces the next trim only 2049 records later, instead of at every
    // append.
    const std::size_t keep = trim ? 6144 : maxRecords;
    const std::size_t first = records_.size() > keep ? records_.size() - keep : 0;
    std::int64_t total = static_cast<std::int64_t>(header.size());
    for (std::size_t i = first; i < records_.size(); ++i) {
        // lineOf also fills in lines not yet encoded. The loops below read record.line directly
        // and depend on this pass over every record from first on.
        total += static_cast<std::int64_t>(lineOf(records_[i]).size());
    }
    const std::int64_t limit = trim ? fileLimit_ * 3 / 4 : fileLimit_;
    std::size_t dropped = 0;
    // Takes away the oldest records first until the rest fits; the header is part of total and
    // stays.
    while (first + dropped < records_.size() && total > limit) {
        total -= static_cast<std::int64_t>(records_[first + dropped].line.size());
        ++dropped;
    }
    records_.erase(records_.begin(),
                   records_.begin() + static_cast<std::ptrdiff_t>(first + dropped));
    if (total > fileLimit_) {
        fail(FailureKind::capacity);
    }
    std::string bytes = header;
    bytes.reserve(static_cast<std::size_t>(total));
    for (const Record &record : records_) {
        bytes += record.line;
    }
    // Staged durably beside the events file and renamed over it: until the
    // rename, the events file on disk is the old one, whole.
    auto staged = files_.stage(folder_, eventsName, bytesOf(bytes), 0600);
    if (!staged.ok()) {
        fail(FailureKind::io);
    }
    // Old and new file exist side by side at this moment. With the largest budget, fileLimit_ is
    // 10485748, and twice that plus 24 is exactly 20971520.
    peakBytes_ = std::max(peakBytes_, size_ + total + lockSize);
    if (!files_.publish(*staged, platform::Publication::replacing).ok()) {
        fail(FailureKind::io);
    }
    // The old handle still refers to the replaced file, so appending through it would lose the
    // data. It is dropped, and the path opened and validated anew, before size_ takes the new
    // length.
    journal_ = platform::FileHandle();
    auto reopened = files_.openForAppending(directory_ / eventsName, 0600);
    if (!reopened.ok()) {
        fail(FailureKind::unsafePath);
    }
    validate(*reopened, fileLimit_);
    journal_ = std::move(*reopened);
    size_ = total;
    ++compactions_;
}

const std::string &DockDiagnosticsJournal::lineOf(Record &record) {
    if (record.line.empty()) {
        record.line = recordLine(record.sequence, record.event);
    }
    return record.line;
}

void DockDiagnosticsJournal::updatePeak() { peakBytes_ = std::max(peakBytes_, size_ + lockSize); }

std::optional<double> DockDiagnosticsJournal::nextExpiry() const {
    if (records_.empty()) {
        return std::nullopt;
    }
    return records_.front().event.time + retention_;
}

diagnostics::Snapshot DockDiagnosticsJournal::snapshot(double seconds, double now,
                                                       std::int64_t limit) {
    maintain(now);
    // Zero, negative or NaN seconds give a window of 0, which selects nothing. The pointers
    // gathered below stay valid because records_ does not change again after maintain.
    const double window = std::min(retention_, seconds > 0 ? seconds : 0.0);
    std::vector<Record *> selected;
    for (Record &record : records_) {
        if (record.event.time > now - window && record.event.time <= now) {
            selected.push_back(&record);
        }
    }
    // limit is brought into 256 to 16384 and 160 bytes are held back for the heading, which takes
    // at most 64, so the lines get between 96 and 16224 bytes.
    const std::int64_t budget =
        std::min<std::int64_t>(std::max<std::int64_t>(limit, 256), 16384) - 160;
    std::vector<const std::string *> taken;
    std::int64_t used = 0;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const std::string &text = lineOf(**it);
        // Stops at the first line that does not fit, even if an older, shorter one would, so the
        // excerpt has no hole. Three lines of 6000 bytes against 16224 give two taken and
        // omitted=1.
        if (used + static_cast<std::int64_t>(text.size()) > budget) {
            break;
        }
        used += static_cast<std::int64_t>(text.size());
        taken.push_back(&text);
    }
    diagnostics::Snapshot result;
    result.count = static_cast<std::int64_t>(taken.size());
    result.omitted = static_cast<std::int64_t>(selected.size() - taken.size());
    result.text = "Dock diagnostics v1; local excerpt; seconds=" +
                  std::to_string(static_cast<std::int64_t>(window)) +
                  "; omitted=" + std::to_string(result.omitted) + "\n";
    // The lines were gathered newest first; walking backwards puts them in the order of the
    // journal.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        result.text += **it;
    }
    result.available = true;
    return result;
}

} // namespace moorlane
