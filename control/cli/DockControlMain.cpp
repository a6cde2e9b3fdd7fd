#include "control/cli/DockControlMain.h"
#include "control/foundation/internal/Words.h"

#include "control/engine/ProgramVersion.h"
#include "control/foundation/JSONNumber.h"
#include "control/foundation/TextFold.h"
#include "control/store/SystemEnvironment.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

extern char **environ;

namespace moorlane {

namespace {

using internal::isOneOf;

bool isHelpOrVersionFlag(std::string_view word) {
    return isOneOf(word, DockControlMain::helpFlags) ||
           isOneOf(word, DockControlMain::versionFlags);
}

bool isPlainFlag(std::string_view word) {
    return isHelpOrVersionFlag(word) || isOneOf(word, DockControlMain::otherPlainFlags);
}

std::string notACommand(std::string_view word) {
    const std::vector<std::string> &commands = DockControlMain::shownCommands();
    std::string message = "\"";
    message.append(TextFold::visible(TextFold::shown(word, 60))).append("\" is not a command.");
    if (const std::optional<std::string> near = TextFold::nearest(word, commands)) {
        message += " Did you mean \"" + *near + "\"?";
    }
    message += " Commands: ";
    for (std::size_t i = 0; i < commands.size(); ++i) {
        message += (i == 0 ? "" : ", ");
        message += commands[i];
    }
    message += ". Without arguments this program starts the Moorlane app.";
    return message;
}

// Not the running application: a control run, or a render, which may run beside it.
bool isControlCall(const std::vector<std::string> &arguments) {
    const auto kind = DockControlMain::classify(arguments).kind;
    return kind == DockControlMain::Invocation::Kind::control ||
           kind == DockControlMain::Invocation::Kind::render;
}

// Writing to a reader that went away fails with EPIPE instead of ending the process, so the run
// still ends with the exit code of its outcome.
void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

// A call near the settings file's size limit makes and frees buffers and copies of several MiB
// over and over; handed back to the system at once, each is mapped and faulted in again. A call
// is short and a server's calls repeat the same sizes, so freed memory stays for the next buffer.
// Its model of such a file fills tens of MiB of heap page by page, and faulting in each page
// cost more than half of the call on virtual machines, so the heap is grown once, ahead, over
// huge pages where the system grants them (without them it is the same heap).
void keepFreedMemoryForReuse() {
    constexpr std::size_t largestFromHeap = 32 << 20; // the most the allocator takes
    constexpr std::size_t heapReserve = 64 << 20;
    constexpr std::uintptr_t hugePage = 2 << 20;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(largestFromHeap));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * heapReserve));
    mallopt(M_TOP_PAD, static_cast<int>(heapReserve));
    const auto heapEnd = [] { return reinterpret_cast<std::uintptr_t>(sbrk(0)); };
    const std::uintptr_t before = heapEnd();
    // Larger than what is left at the top of the heap, below the mapping threshold: the heap
    // grows by it and the pad, and the freed block stays at its top. (Held in a volatile so
    // that the pair is not optimised away.)
    void *volatile block = std::malloc(largestFromHeap / 2);
    std::free(block);
    const std::uintptr_t start = (before + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = heapEnd();
    if (before != static_cast<std::uintptr_t>(-1) && end > start) {
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
    }
}

bool isBlankOrQuote(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '"' || c == '\'' || c == '`';
}

} // namespace

std::optional<SystemError> ControlIO::writeLine(int descriptor, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line.push_back('\n');
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(descriptor, line.data() + written, line.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A reader that stopped reading (`radozov docks | head -1`) took what it wanted.
            if (errno == EPIPE) {
                return std::nullopt;
            }
            return SystemError::fromErrno(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

ControlIO ControlIO::system() {
    ControlIO io;
    io.out = [](std::string_view text) { return writeLine(1, text); };
    io.err = [](std::string_view text) { writeLine(2, text); };
    for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view pair(*entry);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos) {
            io.environmentVariables.emplace(std::string(pair.substr(0, equals)),
                                            std::string(pair.substr(equals + 1)));
        }
    }
    io.makeEnvironment = []() -> std::shared_ptr<ControlEnvironment> {
        return SystemEnvironment::system(isControlCall);
    };
    io.input = 0;
    io.output = 1;
    return io;
}

std::optional<std::int32_t>
DockControlMain::runIfControlInvocation(std::span<const std::string> arguments) {
    const Invocation invocation = classify(arguments);
    switch (invocation.kind) {
    case Invocation::Kind::app:
    case Invocation::Kind::render:
        return std::nullopt;
    case Invocation::Kind::control:
        ignoreBrokenPipes();
        keepFreedMemoryForReuse();
        return run(arguments, ControlIO::system());
    case Invocation::Kind::rejected:
        break;
    }
    const std::string name = arguments.empty() ? "Moorlane" : commandName(arguments);
    ControlIO::system().err(name + ": " + invocation.message);
    return 2;
}

std::int32_t DockControlMain::run(std::span<const std::string> arguments) {
    ignoreBrokenPipes();
    return run(arguments, ControlIO::system());
}

std::int32_t
DockControlMain::run(std::span<const std::string> arguments,
                     std::function<std::shared_ptr<ControlEnvironment>()> makeEnvironment) {
    ignoreBrokenPipes();
    ControlIO io = ControlIO::system();
    io.makeEnvironment = std::move(makeEnvironment);
    return run(arguments, std::move(io));
}

std::string DockControlMain::version() { return ProgramVersion::text(); }

std::string DockControlMain::version(std::string_view built) { return ProgramVersion::text(built); }

std::string DockControlMain::commandName(std::span<const std::string> arguments) {
    if (arguments.empty()) {
        return "radozov";
    }
    std::string_view path = arguments.front();
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    if (const std::size_t slash = path.rfind('/');
        slash != std::string_view::npos && path.size() > 1) {
        path.remove_prefix(slash + 1);
    }
    return TextFold::visible(std::string(path));
}

std::string DockControlMain::namingCommand(std::string_view text, std::string_view name) {
    constexpr std::string_view token = "radozov";
    if (name.empty() || name == token) {
        return std::string(text);
    }
    std::string named;
    named.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(token); at != std::string_view::npos;
         at = text.find(token, at + 1)) {
        const std::size_t after = at + token.size();
        const bool startsWord = at == 0 || isBlankOrQuote(text[at - 1]);
        const bool endsWord =
            after == text.size() || isBlankOrQuote(text[after]) || text[after] == ':';
        if (at >= from && startsWord && endsWord) {
            named.append(text.substr(from, at - from));
            named.append(name);
            from = after;
        }
    }
    named.append(text.substr(from));
    return named;
}

const std::vector<std::string> &DockControlMain::shownCommands() {
    static const std::vector<std::string> shown = [] {
        std::vector<std::string> words;
        for (std::string_view word : commandWords) {
            if (!word.starts_with('-')) {
                words.emplace_back(word);
            }
        }
        return words;
    }();
    return shown;
}

DockControlMain::Invocation DockControlMain::classify(std::span<const std::string> arguments) {
    if (arguments.size() <= 1) {
        return Invocation::app();
    }
    const std::span<const std::string> words = arguments.subspan(1);
    // The system adds single-dash arguments when it launches an application; a negative
    // number is a word like any other. The reading is locale-independent and takes the whole
    // word: "-5abc" is no number.
    const std::string &first = words.front();
    if (first.starts_with('-') && !first.starts_with("--") && !isPlainFlag(first) &&
        !JSONNumber::readDecimal(first)) {
        return Invocation::app();
    }
    if (isOneOf(std::string_view(first), renderFlags)) {
        return Invocation::render();
    }
    if (isOneOf(std::string_view(first), applicationFlags)) {
        return Invocation::app();
    }
    if (isOneOf(std::string_view(first), intentFlags)) {
        const bool rendering = std::any_of(words.begin(), words.end(), [](const std::string &w) {
            return w == renderFlags.front();
        });
        return rendering ? Invocation::render() : Invocation::app();
    }

    bool helpOrVersion = false;
    bool settingsGiven = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (isPlainFlag(word)) {
            helpOrVersion = helpOrVersion || isHelpOrVersionFlag(word);
            continue;
        }
        if (word == settingsFlag) {
            settingsGiven = true;
            ++i; // its value, whatever it is
            continue;
        }
        if (word.starts_with(std::string(settingsFlag) + "=")) {
            settingsGiven = true;
            continue;
        }
        if (isOneOf(std::string_view(word), commandWords) || helpOrVersion) {
            return Invocation::control();
        }
        return Invocation::rejected(notACommand(word));
    }
    if (helpOrVersion) {
        return Invocation::control();
    }
    if (settingsGiven) {
        return Invocation::rejected(
            "--settings-file needs a command, e.g. state --settings-file <path>. The app itself "
            "always uses its own settings; without arguments this program starts it.");
    }
    return Invocation::rejected(
        "A command is missing, e.g. state --json. Without arguments this program starts the "
        "Moorlane app.");
}

} // namespace moorlane
