/*
 * Answers file questions from memory and refreshes the answers in batches on a serial queue. A
 * lookup marks its entry as wanted and returns at once; askAgain() then sends the marked entries
 * off, and the answers come back through the main loop into take(). Entries are touched only on
 * the main loop's side, so they need no lock: the queue works on copies of the paths.
 */
#include "Moorlane/tiles/FileFactsCache.h"

#include "platform/files/Files.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"

#include <vector>

namespace moorlane {

std::shared_ptr<FileFactsCache> FileFactsCache::make(platform::Files &files,
                                                     std::shared_ptr<platform::SerialQueue> queue,
                                                     platform::MainLoop &loop,
                                                     std::function<void()> changed) {
    // The constructor is private, so make_shared cannot reach it. Shared ownership is required:
    // without it weak_from_this() in send() would be empty and every answer would be dropped.
    return std::shared_ptr<FileFactsCache>(
        new FileFactsCache(files, std::move(queue), loop, std::move(changed)));
}

FileFactsCache::FileFactsCache(platform::Files &files, std::shared_ptr<platform::SerialQueue> queue,
                               platform::MainLoop &loop, std::function<void()> changed)
    : files_(files), queue_(std::move(queue)), loop_(loop), changed_(std::move(changed)) {}

bool FileFactsCache::exists(const Path &path) {
    Entry &entry = entries_[path.native()];
    // Marks the path for the next batch; an entry with neither mark is erased there, along with
    // its last answer.
    entry.wantsExists = true;
    // Unknown counts as present: "missing" one rebuild late is the smaller harm.
    return entry.exists.value_or(true);
}

Path FileFactsCache::resolved(const Path &path) {
    Entry &entry = entries_[path.native()];
    entry.wantsResolved = true;
    return entry.resolved.value_or(path);
}

void FileFactsCache::askAgain() {
    if (asking_) {
        // A flag, not a count: five calls during one slow batch lead to a single further batch.
        askAgain_ = true;
        return;
    }
    send();
}

void FileFactsCache::send() {
    std::vector<Answer> questions;
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry &entry = it->second;
        if (!entry.wantsExists && !entry.wantsResolved) {
            it = entries_.erase(it);
            continue;
        }
        Answer question{.path = it->first};
        // An empty optional asks; a filled one (any value) says "not wanted".
        question.exists = entry.wantsExists ? std::nullopt : std::optional<bool>(false);
        question.resolved = entry.wantsResolved ? std::nullopt : std::optional<Path>(Path());
        questions.push_back(std::move(question));
        // Cleared so that only later lookups set them again. A path used in one pass but not in
        // the next is sent after the first and erased after the second.
        entry.wantsExists = false;
        entry.wantsResolved = false;
        ++it;
    }
    if (questions.empty()) {
        return;
    }
    asking_ = true;
    askAgain_ = false;
    // The queued work must not keep the cache alive, so it holds a weak pointer and the answers
    // are discarded if the cache has gone. The files and the loop are plain pointers and must
    // outlive the work.
    std::weak_ptr<FileFactsCache> weak = weak_from_this();
    platform::Files *files = &files_;
    platform::MainLoop *loop = &loop_;
    queue_->async([weak, files, loop, questions = std::move(questions)]() mutable {
        std::vector<Answer> answers;
        answers.reserve(questions.size());
        for (Answer &question : questions) {
            Answer answer{.path = question.path};
            const Path path(question.path);
            if (!question.exists) {
                const auto facts = files->facts(path, true);
                // A failure to ask (EACCES on a parent, EIO) says nothing: it stays unknown.
                if (facts) {
                    answer.exists = facts->exists;
                }
            }
            if (!question.resolved) {
                answer.resolved = files->resolveLinks(path);
            }
            answers.push_back(std::move(answer));
        }
        loop->post([weak, answers = std::move(answers)]() mutable {
            if (const auto self = weak.lock()) {
                self->take(std::move(answers));
            }
        });
    });
}

void FileFactsCache::take(std::vector<Answer> answers) {
    // Cleared first, because send() below sets it again for the batch that was waiting.
    asking_ = false;
    bool changed = false;
    for (Answer &answer : answers) {
        auto found = entries_.find(answer.path);
        if (found == entries_.end()) {
            continue;
        }
        Entry &entry = found->second;
        const Path path(answer.path);
        // Compared with what callers were told, not with the bare cache: a first answer of true
        // changes nothing, since exists() already said true, while a first answer of false does.
        if (answer.exists && *answer.exists != entry.exists.value_or(true)) {
            changed = true;
        }
        if (answer.exists) {
            entry.exists = answer.exists;
        }
        if (answer.resolved && *answer.resolved != entry.resolved.value_or(path)) {
            changed = true;
        }
        if (answer.resolved) {
            entry.resolved = std::move(answer.resolved);
        }
    }
    // Sent before the callback, so that a pass run from it finds the new batch under way and its
    // askAgain() merely sets the flag.
    if (askAgain_) {
        send();
    }
    if (changed && changed_) {
        changed_();
    }
}

} // namespace moorlane
