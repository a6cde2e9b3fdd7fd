// One control command line from its words to the exit code: parse, build the control session
// over the settings file, run the command, report the outcome as text or JSON.
#include "control/cli/AppHostedServer.h"
#include "control/cli/CommandLineParser.h"
#include "control/cli/DockControlMain.h"
#include "control/cli/MCPServer.h"
#include "control/cli/MCPStdio.h"
#include "control/cli/TextRenderer.h"
#include "control/cli/TransferFiles.h"
#include "control/engine/ControlSession.h"
#include "control/engine/SelfDescription.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/UsageError.h"
#include "control/store/ControlEnvironment.h"
#include "control/store/EnvironmentProbe.h"
#include "core/store/SettingsStore.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"
#include "platform/runtime/Queues.h"
#include "platform/system/StandardPaths.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

namespace moorlane {

namespace {

// The hint for failures that bring none of their own; a UsageError carries its own hint instead.
constexpr std::string_view seeHelp = "See: radozov help";
constexpr std::size_t shownPathLimit = 1024;

using Writer = std::function<void(std::string_view)>;

// What the handlers of one command line share. DockControlMain::run() fills it before it parses,
// so a line that does not parse can already be refused in the wished form and under the typed
// name. help(), version(), operation() and mcp() each return the exit code; the last two first
// build their session with session() and return its refusal unchanged.
struct Run {
    // run() wraps err so that messages name the command as typed. out stays unwrapped, so text for
    // standard output that should carry the typed name has to go through namingCommand() where it
    // is printed.
    ControlIO io;
    // The command as typed, from commandName(). It can be empty, which version() answers with
    // "radozov".
    std::string name;
    // Whether "--json" stands among the raw words. Only usageFailure() reads it, because it must
    // also work when parsing failed and there is no CLIInvocation to ask; the other handlers go by
    // invocation.json.
    bool jsonWish = false;

    // Writes the command's product (a document, the guide, a JSON result) to standard output;
    // false when it did not go out whole, which is then told on standard error with the
    // system's reason: whoever keeps the output must not take a cut-off copy for the whole.
    bool deliver(std::string_view text, std::string_view what, bool carriedOut = false) const {
        // No value means that the whole text went out; a value holds the system's reason why it
        // did not.
        const std::optional<SystemError> failure = io.out(text);
        if (!failure) {
            return true;
        }
        // Goes to standard error because standard output has just failed. carriedOut changes only
        // the hint: after a saved change the reader must learn that the change stands although its
        // report was cut off.
        io.err(TextRenderer::renderError(ControlError(
            ControlErrorCode::writeFailed,
            "The " + std::string(what) + " cannot be written to standard output (" + failure->text +
                ").",
            carriedOut ? "What reached it is incomplete. The command itself was carried out."
                       : "What reached it is incomplete.")));
        return false;
    }

    std::int32_t usageFailure(const std::string &message, const std::string &hint) const {
        // With --json the refusal is itself a result on standard output, and nothing is added on
        // standard error. If that output fails, control falls through to the two text lines, so
        // the reason is still told. The exit code is 2 either way.
        if (jsonWish) {
            // No operation was reached at this point, so the result bears the program's name where
            // an operation's name would stand.
            const ControlResult result("radozov",
                                       ControlError(ControlErrorCode::usageError, message, hint));
            if (deliver(result.json().serialized(true), "result")) {
                return 2;
            }
        }
        // The "radozov: " prefix is fixed here; the wrapper around err turns it into the typed
        // name, for example "moorlane: ".
        io.err("radozov: " + TextFold::visible(message));
        io.err(TextFold::visible(hint));
        return 2;
    }

    std::int32_t help(const std::vector<std::string> &topic) const {
        // Help needs only the runtime description, so no settings file is opened and a bad
        // settings path cannot prevent it. The temporary environment lives until the end of this
        // statement, that is, until the text is built.
        const std::optional<std::string> text =
            TextRenderer::help(topic, io.makeEnvironment()->runtime());
        if (!text) {
            std::string words;
            // Joins the topic with single blanks for the message: {"dock", "ad"} is quoted as
            // "dock ad".
            for (const std::string &word : topic) {
                words += (words.empty() ? "" : " ") + word;
            }
            return usageFailure("There is no help for \"" + words + "\".", std::string(seeHelp));
        }
        io.out(DockControlMain::namingCommand(*text, name));
        return 0;
    }

    std::int32_t version(bool json) const {
        // The JSON answer keeps the fixed name "radozov" however the program was called, so
        // scripts can compare it; the text form below shows the typed name.
        if (json) {
            const JSONValue answer(
                JSONObject{{"name", "radozov"}, {"version", DockControlMain::version()}});
            return deliver(answer.serialized(true), "result") ? 0 : 1;
        }
        io.out((name.empty() ? std::string("radozov") : name) + " " + DockControlMain::version());
        return 0;
    }

    // The control session of an operation or of the server; a refused settings path is the
    // usage failure's exit code instead.
    std::variant<ControlSession, std::int32_t> session(const CLIInvocation &invocation) const;

    std::int32_t operation(const CLIInvocation &invocation,
                           const CLICommand::Operation &command) const;
    std::int32_t mcp(const CLIInvocation &invocation) const;
};

// The services of the settings file: the installed platform's files, clock, queues and processes.
SettingsFileLock::Services storeServices() {
    platform::Platform &live = platform::Platform::current();
    // The pointers are dereferenced below, so a missing one must stop here. paths is checked too,
    // although the services do not hold it, because session() dereferences it right after this
    // call. The exception ends in session() as a usage failure.
    if (!live.files || !live.clock || !live.queues || !live.processes || !live.paths) {
        throw std::logic_error("the installed platform lacks what the settings file needs");
    }
    return SettingsFileLock::Services{*live.files, *live.clock, *live.queues, *live.processes};
}

std::string shownPath(const std::string &path) { return TextFold::shown(path, shownPathLimit); }

// The document for standard output. The result's own bytes win over a new serialization, but they
// are repaired to valid UTF-8 because the writer takes text.
std::string documentText(const ControlResult &result, const JSONValue &document) {
    std::string text = result.documentBytes
                           ? unicode::repairUtf8(std::string_view(
                                 reinterpret_cast<const char *>(result.documentBytes->data()),
                                 result.documentBytes->size()))
                           : document.serialized(true);
    // The writer ends the line itself.
    if (text.ends_with('\n')) {
        // Removes a single line end: "{}\n" becomes "{}", while "{}\n\n" keeps one.
        text.pop_back();
    }
    return text;
}

// The document for a file: the result's bytes exactly as they are, without the UTF-8 repair and
// newline trimming that documentText() applies.
Bytes documentBytes(const ControlResult &result, const JSONValue &document) {
    if (result.documentBytes) {
        return *result.documentBytes;
    }
    const std::string text = document.serialized(true);
    return Bytes(text.begin(), text.end());
}

// Writes the export the result carries, replacing the result by the failure when it cannot.
ControlResult writtenExport(const ControlSession &session, ControlResult result,
                            const std::string &path) {
    // Checked before anything touches the disk. The document stays in the payload here, so a JSON
    // answer to a dry run still contains it.
    if (session.dryRun) {
        result.dryRun = true;
        result.summary = "Dry run, nothing was saved. " + result.summary +
                         " The export was not written to " + shownPath(path) + ".";
        return result;
    }
    // Points into result.payload, so it is valid only until the "document" entry is removed below;
    // the bytes are taken before that.
    const JSONValue *document = result.payload["document"];
    if (document == nullptr) {
        return ControlResult(
            "export_settings",
            ControlError(ControlErrorCode::writeFailed,
                         "The export cannot be written (the result carries no document).",
                         "Nothing was written."));
    }
    try {
        const Bytes bytes = documentBytes(result, *document);
        // write() also receives the list of files belonging to the session's store. The path it
        // returns, not the typed one, is what the result reports.
        const std::string written =
            TransferFiles::write(TransferFiles::Services::system(), bytes, path,
                                 session.environment->containerDirectory(),
                                 TransferFiles::protectedFiles(session.store));
        // The file now holds the document, so the answer names the file instead of repeating the
        // content.
        result.payload.remove("document");
        result.payload.set("file", JSONValue(written));
        result.summary += " Written to " + written +
                          " (only you can read the file). It names the identifiers of your "
                          "displays, your home folder and the apps, folders and files of your "
                          "docks.";
        // A failure replaces the whole result, so the success summary and the document go with it.
        // A ControlError keeps its own code and hint; any other exception becomes writeFailed.
        return result;
    } catch (const ControlError &error) {
        return ControlResult("export_settings", error);
    } catch (const std::exception &error) {
        return ControlResult("export_settings", ControlError(ControlErrorCode::writeFailed,
                                                             "The export cannot be written (" +
                                                                 std::string(error.what()) + ").",
                                                             "Nothing was written."));
    }
}

std::variant<ControlSession, std::int32_t> Run::session(const CLIInvocation &invocation) const {
    try {
        // The order matters: storeServices() has verified the platform's pointers, paths among
        // them, before the next statement dereferences paths.
        const SettingsFileLock::Services services = storeServices();
        ControlStore store(ControlStore::settingsRequest(invocation.settingsFile,
                                                         io.environmentVariables,
                                                         *platform::Platform::current().paths),
                           services, EnvironmentProbe::shared());
        ControlSession session(std::move(store), io.makeEnvironment(), invocation.dryRun);
        // Set here so that single operations and the server work with the same retry and lock
        // limits.
        session.attempts = 3;
        session.lockTimeout = 5.0;
        return session;
    } catch (const UsageError &error) {
        // Everything that fails while the session is built ends as exit code 2, including a
        // platform that lacks a service. The caller gets the code through the variant and must not
        // print the failure again.
        return usageFailure(error.message, error.hint);
    } catch (const std::exception &error) {
        return usageFailure(error.what(), std::string(seeHelp));
    }
}

std::int32_t Run::operation(const CLIInvocation &invocation,
                            const CLICommand::Operation &command) const {
    std::variant<ControlSession, std::int32_t> built = this->session(invocation);
    if (const std::int32_t *refused = std::get_if<std::int32_t>(&built)) {
        return *refused;
    }
    ControlSession &session = std::get<ControlSession>(built);
    // `radozov call` takes the MCP tools' arguments, so its answers are worded for tools as well.
    session.style = invocation.viaCall ? CallStyle::tool : CallStyle::commandLine;

    const OperationSpec &spec = *command.spec;
    // Built only when called, since just the refusals need it. It refers to spec and session,
    // which outlive it.
    const auto usageLine = [&] { return "Usage: " + spec.usage(session.environment->runtime()); };
    JSONObject arguments = command.arguments;
    std::optional<std::string> exportPath;
    bool printDocument = false;
    std::optional<ControlResult> outcome;

    // On the command line "file" is handled here: the operation always returns the document, and
    // this function writes or prints it. Under `call` the arguments pass through unchanged.
    if (!invocation.viaCall && spec.name == "export_settings") {
        if (const JSONValue *file = arguments["file"]; file != nullptr && file->stringValue()) {
            exportPath = *file->stringValue();
        }
        arguments.remove("file");
        arguments.set("include_document", JSONValue(true));
        // Without a path and without --json the bare document goes to standard output. With --json
        // it travels inside the result object instead.
        printDocument = !exportPath && !invocation.json;
    } else if (!invocation.viaCall && spec.name == "import_settings") {
        const JSONValue *file = arguments["file"];
        if (file == nullptr || file->stringValue() == nullptr) {
            return usageFailure(
                "radozov import needs the path of an export file, or - for standard input.",
                usageLine());
        }
        // Copied before "file" is removed, because the pointer refers into arguments.
        const std::string path = *file->stringValue();
        arguments.remove("file");
        try {
            arguments.set("document", TransferFiles::readDocument(
                                          TransferFiles::Services::system(), path, io.input,
                                          session.environment->containerDirectory()));
        } catch (const ControlError &error) {
            // A file that cannot be read becomes the outcome itself, so the operation below does
            // not run and the failure takes the same reporting path as any other.
            outcome.emplace("import_settings", error);
        } catch (const std::exception &error) {
            outcome.emplace("import_settings", ControlError(ControlErrorCode::invalidDocument,
                                                            "The file cannot be read (" +
                                                                std::string(error.what()) + ").",
                                                            "Nothing was changed."));
        }
    }
    if (!outcome) {
        outcome.emplace(session.run(spec.name, arguments));
    }
    ControlResult result = std::move(*outcome);
    if (exportPath && result.ok()) {
        // May turn a success into a failure, so the exit code is computed only after it.
        result = writtenExport(session, std::move(result), *exportPath);
    }

    // 0 for success, 2 when the error code is one of the usage errors, 1 for the rest.
    // result.error is read only when the result is not ok.
    const std::int32_t code = result.ok() ? 0 : isUsageError(result.error->code) ? 2 : 1;
    if (result.desktopNotice) {
        // On standard error whatever the form of the output, and once: the text forms leave it
        // out of their notes.
        io.err("Note: " + TextFold::visible(*result.desktopNotice));
        // In JSON the notice stays among the warnings, because a program may read standard output
        // alone.
        if (!invocation.json) {
            std::erase(result.warnings, *result.desktopNotice);
        }
    }
    // Looked up only now, since result may have been moved and replaced above and an earlier
    // pointer would refer to the old payload.
    const JSONValue *document = result.payload["document"];
    if (printDocument && result.ok() && document != nullptr) {
        // Standard output holds nothing but the document; the summary speaks of it as written.
        if (!deliver(documentText(result, *document), "export")) {
            return 1;
        }
        io.err(TextFold::visible(result.summary));
        for (const std::string &warning : result.warnings) {
            io.err("Note: " + TextFold::visible(warning));
        }
    } else if (invocation.json) {
        // carriedOut is true only for a change that was really saved; a dry run or a mere query
        // does not count.
        if (!deliver(result.json().serialized(true), "result", result.changed && !result.dryRun)) {
            // The outcome the JSON would have carried.
            if (!result.ok()) {
                io.err(TextRenderer::renderError(*result.error));
            }
            // A lost answer must not look like success: 0 becomes 1, while a 1 or 2 from the
            // operation is kept.
            return code == 0 ? 1 : code;
        }
    } else if (result.ok() && spec.name == "describe") {
        // The text form of describe is the guide itself, made from the runtime; the result serves
        // only to show that the operation succeeded.
        std::string guide = SelfDescription::markdown(session.environment->runtime());
        if (guide.ends_with('\n')) {
            guide.pop_back();
        }
        if (!deliver(guide, "guide")) {
            return 1;
        }
    } else if (result.ok()) {
        io.out(DockControlMain::namingCommand(TextRenderer::render(result), name));
    } else {
        io.err(TextRenderer::renderError(*result.error));
        // The usage line helps only when the call was wrong, not when the current state refused
        // it.
        if (isUsageError(result.error->code)) {
            io.err(usageLine());
        }
    }
    return code;
}

// Every tool call runs through one control session, worded for tools, with the command line's
// settings file and dry run; standard output carries nothing but the protocol's messages.
std::int32_t Run::mcp(const CLIInvocation &invocation) const {
    std::variant<ControlSession, std::int32_t> built = this->session(invocation);
    if (const std::int32_t *refused = std::get_if<std::int32_t>(&built)) {
        return *refused;
    }
    ControlSession &session = std::get<ControlSession>(built);
    session.style = CallStyle::tool;
    // Holds its own copy of err, including the wrapper that renames the command: called as
    // "moorlane", the log lines begin with "moorlane mcp: ".
    const std::function<void(const std::string &)> log = [err = io.err](const std::string &line) {
        err("radozov mcp: " + TextFold::visible(line));
    };
    // Told once in the log; each call's result names it among its warnings.
    if (const auto reason = session.environment->displaysUnavailableReason()) {
        log(ControlEnvironment::desktopNotice(*reason));
    }
    // The handler keeps a reference to session, which lives in `built`. `built` is declared before
    // the server and therefore destroyed after it.
    MCPServer server(
        DockControlMain::version(), session.environment->runtime(), log,
        [&session](const std::string &name, const JSONObject &arguments,
                   const ArgumentTexts &texts) { return session.run(name, arguments, texts); });
    // Refers to locals of this function, so it may be called only until mcp() returns.
    const auto transport = [&] {
        return MCPStdio::run(server, io.input, io.output, log, MCPStdio::maximumLineLength);
    };
    // When this process is the main executable of an app, AppHostedServer runs the transport;
    // otherwise it runs directly here. The exit code comes from whichever ran.
    if (AppHostedServer::isMainExecutableOfAnApp()) {
        return AppHostedServer::run(log, transport);
    }
    return transport();
}

} // namespace

std::int32_t DockControlMain::run(std::span<const std::string> arguments, ControlIO io) {
    Run run{std::move(io), commandName(arguments), false};
    // Drops argument 0. An empty vector is passed on as it is, since subspan(1) of an empty span
    // is undefined.
    const std::span<const std::string> words = arguments.empty() ? arguments : arguments.subspan(1);
    run.jsonWish = std::find(words.begin(), words.end(), "--json") != words.end();
    if (!run.name.empty() && run.name != "radozov") {
        // Every message on standard error names the command as the user typed it.
        run.io.err = [previous = std::move(run.io.err), name = run.name](std::string_view text) {
            previous(namingCommand(text, name));
        };
    }

    CLIInvocation invocation;
    try {
        // Nothing has been opened or changed when parsing fails, so a refused line leaves no trace
        // beyond its message.
        invocation = CommandLineParser::parse(words);
    } catch (const UsageError &error) {
        return run.usageFailure(error.message, error.hint);
    } catch (const std::exception &error) {
        return run.usageFailure(error.what(), std::string(seeHelp));
    }

    // The last branch takes what is left, CLICommand::Operation. A new kind of command needs its
    // own branch above, or it ends up in operation().
    return std::visit(
        [&](const auto &command) -> std::int32_t {
            using Command = std::decay_t<decltype(command)>;
            if constexpr (std::is_same_v<Command, CLICommand::Help>) {
                return run.help(command.topic);
            } else if constexpr (std::is_same_v<Command, CLICommand::MCP>) {
                return run.mcp(invocation);
            } else if constexpr (std::is_same_v<Command, CLICommand::Version>) {
                return run.version(invocation.json);
            } else {
                return run.operation(invocation, command);
            }
        },
        invocation.command.value);
}

} // namespace moorlane
