// The diagnostics history on disk: one folder of its own holding
// "writer.lock" (held for the journal's whole life, so that one process at a
// time writes), and "events.jsonl", a header line and one JSON line per
// record, appended to as events come and rewritten whole (staged beside it and
// renamed into place) only when records expire, the count or byte budget is
// reached, or the wall clock went back. Every record also stays in memory, so
// that expiry and excerpts never reread the file.
//
//     DockDiagnosticsJournal journal(files, folder, clock.wall(), 14400, 20971520);
//     journal.append(events, clock.wall());
//     diagnostics::Snapshot recent = journal.snapshot(3600, clock.wall(), 16384);
//     std::optional<double> wake = journal.nextExpiry();
//
// The folder must be owned by this user with mode 0700, every file a regular
// 0600 file with one link; no symbolic link on the way is followed. A damaged
// file is refused (corrupt), except what a crash or a failed append leaves:
// a leftover staged rewrite is deleted (the events file is the valid one), and
// a torn last line is cut at the last line feed, keeping the records before it.
//
// Not thread-safe: the recorder calls it from its one serial queue.
#pragma once

#include "foundation/Path.h"
#include "core/transfer/DiagnosticsEvent.h"
#include "platform/files/FileHandle.h"
#include "platform/files/FileLock.h"
#include "platform/files/Files.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moorlane {

class DockDiagnosticsJournal {
  public:
    class Failure : public std::exception {
      public:
        enum class Kind {
            // The folder or a file is not what it must be, or cannot be opened.
            unsafePath,
            // Another journal holds the writer lock.
            busy,
            // A file breaks the format, or the sequence numbers are used up.
            corrupt,
            // Reading, writing, syncing, renaming, deleting or creating failed.
            io,
            // Arguments out of range, too many events at once, or a rewrite
            // that cannot fit the limit.
            capacity,
        };

        explicit Failure(Kind kind) : kind_(kind) {}
        Kind kind() const { return kind_; }
        const char *what() const noexcept override;

      private:
        Kind kind_;
    };

    static constexpr std::string_view lockBytes = "dock-diagnostics-lock-1\n";
    static constexpr std::string_view format = "dock-diagnostics-1";
    static constexpr double longestRetention = 14400;
    static constexpr std::int64_t largestBudget = 20971520;
    static constexpr std::size_t maxRecords = 8192;
    static constexpr std::size_t maxBatch = 513;

    // Opens or creates the journal in `directory` (created 0700 when missing;
    // its parent must exist). `files` must outlive the journal.
    DockDiagnosticsJournal(platform::Files &files, const Path &directory, double now,
                           double retention, std::int64_t maximumBytes);
    DockDiagnosticsJournal(const DockDiagnosticsJournal &) = delete;
    DockDiagnosticsJournal &operator=(const DockDiagnosticsJournal &) = delete;

    // Drops expired records, then adds the events whose time lies within the
    // retention up to `now` (others are skipped silently).
    void append(std::span<const diagnostics::Event> events, double now);
    // Drops expired records, then the newest records of the last `seconds`
    // that fit `limit` bytes, after a heading line.
    diagnostics::Snapshot snapshot(double seconds, double now, std::int64_t limit);
    // When the oldest record expires; nothing without records.
    std::optional<double> nextExpiry() const;

    // For inspection.
    std::int64_t peakBytes() const { return peakBytes_; }
    std::int64_t compactions() const { return compactions_; }
    std::int64_t appendWrites() const { return appendWrites_; }
    std::size_t recordCount() const { return records_.size(); }
    std::uint64_t lastSequence() const { return sequence_; }

  private:
    struct Record {
        std::uint64_t sequence = 0;
        diagnostics::Event event;
        // The record's line with its line feed, encoded once when a rewrite
        // or an excerpt first needs it (lineOf): a record read at opening is
        // decoded but not encoded again, as most runs only append.
        std::string line;
    };

    static const std::string &lineOf(Record &record);

    void openFolder(const Path &directory);
    void takeWriterLock();
    void removeLeftovers();
    void load(double now);
    void validate(const platform::FileHandle &file, std::int64_t maximum) const;
    Record next(const diagnostics::Event &event);
    void maintain(double now);
    void compact(double now, bool trim);
    void updatePeak();

    platform::Files &files_;
    Path directory_;
    platform::FileHandle folder_;
    std::optional<platform::FileLock> lock_;
    platform::FileHandle journal_;
    double retention_ = 0;
    std::int64_t fileLimit_ = 0;
    std::vector<Record> records_;
    std::uint64_t sequence_ = 0;
    double highWater_ = 0;
    std::int64_t size_ = 0;
    std::int64_t peakBytes_ = 0;
    std::int64_t compactions_ = 0;
    std::int64_t appendWrites_ = 0;
};

} // namespace moorlane
