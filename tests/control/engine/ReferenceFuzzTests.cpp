// Seeded random references and argument objects (huge numbers, deep arrays, control characters,
// invalid UTF-8, texts of 100,000 characters) fed to the argument bag, the display directory and
// the reference resolver: every input resolves or fails with a ControlError, and nothing else
// escapes (the sanitizer build also stops at any undefined behaviour on the way).
#include "control/engine/ReferenceResolver.h"
#include "control/foundation/Arguments.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/OperationTable.h"
#include "tests/control/SettingsFixture.h"
#include "tests/control/foundation/TestRuntimes.h"
#include "tests/control/store/FakeControlEnvironment.h"

#include <gtest/gtest.h>

#include <exception>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Building blocks that `text()` joins at random, so that "~/", "Safari" and ".app" can form a
// path, or "before:" and "Safari" a position. Numbers sit on both sides of the int64 limit
// (9223372036854775807 and the next one). Entries are C strings, so "\0" reads as empty and needs
// the special case in `text()`.
const char *const fragments[] = {
    "dell",
    "DELL U2720Q",
    "/",
    "bottom",
    " Bottom ",
    "left",
    "main",
    "Main",
    "shared",
    "built-in",
    "built in",
    "laptop",
    "display-2",
    "~",
    "~/",
    "~guest",
    "..",
    ".",
    "/Applications/",
    "Safari",
    ".app",
    "before:",
    "after:",
    "widget:",
    "widget:ipAddress",
    "trash",
    "separator",
    "0",
    "1",
    "-1",
    "+3",
    "007",
    "99999999999999999999",
    "-99999999999999999999",
    "9223372036854775807",
    "9223372036854775808",
    "1e16",
    "2.5",
    "null",
    "abcd",
    "ABCD0000",
    "D0000000-0000-4000-8000-000000000001",
    "d0000000-0000-4000-8000-00000000000",
    "\xE2\x80\x8B",
    "\xC2\xAD",
    "\n",
    "\r\n",
    "\t",
    " ",
    "\x01",
    "\x1b[31m",
    "\x7f",
    "\xC2\x85",
    "\xE2\x80\xA8",
    "\xC3\xA9",
    "e\xCC\x81",
    "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
    "\xFF",
    "\xC3",
    "\xED\xA0\x80",
    "\"",
    "\\",
    "'",
    "%",
    "$(x)",
    "\0",
    // Split so that the escape ends before "c"; one text, "Ecran" with a combining accent.
    ("E\xCC\x81"
     "cran"),
    "integriertes",
};

// Every draw comes from one generator, so adding, removing or reordering a draw changes all inputs
// after it. A seed repeats a run only with the same toolchain: the standard leaves the
// distributions' algorithms and the evaluation order of function arguments open.
class Inputs {
  public:
    // `longTexts` bounds the texts of 100,000 characters, which cost most of the time.
    Inputs(std::uint64_t seed, int longTexts) : random_(seed), longTexts_(longTexts) {}

    // Returns 0 to `bound - 1`. `bound` must be at least 1, since 0 would wrap to the largest
    // size; callers check that a list has entries before picking from it.
    std::size_t pick(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
    }
    // True about once in `oneIn` calls: `chance(3)` holds when `pick(3)` gives 0 out of 0, 1 and
    // 2.
    bool chance(std::size_t oneIn) { return pick(oneIn) == 0; }

    std::string text() {
        // The budget is tested first, so once it is used up this branch no longer draws a number.
        if (longTexts_ > 0 && chance(100)) {
            --longTexts_;
            return longText();
        }
        std::string out;
        // Zero to six fragments; zero gives the empty text, which is a wanted input too.
        const std::size_t parts = pick(7);
        for (std::size_t i = 0; i < parts; ++i) {
            const std::string_view fragment = fragments[pick(std::size(fragments))];
            // A view made from a C string ends at the first NUL, so the "\0" entry arrives empty.
            // It is replaced by a view of one NUL byte, which puts a real NUL inside the text.
            out += fragment.empty() ? std::string_view("\0", 1) : fragment;
        }
        return out;
    }

    JSONValue value(int depth = 0) {
        // Cases 7 to 9 are the containers. From depth 4 on only 0 to 6 can be drawn, so the
        // recursion ends at plain values.
        switch (pick(depth > 3 ? 7 : 10)) {
        case 0:
            return JSONValue(integer());
        case 1:
            return JSONValue(real());
        case 2:
            // Half of these are not numbers at all but any text, so readers meet an exact number
            // whose characters may not parse.
            return JSONValue::exactNumber(chance(2) ? "99999999999999999999" : text());
        case 3:
            return JSONValue(chance(2));
        case 4:
            return JSONValue();
        case 5:
        case 6:
            return JSONValue(text());
        case 7:
            if (chance(20)) {
                // 100 to 399 levels, regardless of `depth`: this is the way past the nesting limit
                // above.
                return deepArray(100 + static_cast<int>(pick(300)));
            } else {
                JSONValue::Array array;
                for (std::size_t i = pick(4); i > 0; --i) {
                    array.push_back(value(depth + 1));
                }
                return JSONValue(std::move(array));
            }
        default: {
            JSONObject object;
            for (std::size_t i = pick(4); i > 0; --i) {
                object.set(text(), value(depth + 1));
            }
            return JSONValue(std::move(object));
        }
        }
    }

  private:
    // Half the draws are listed edges, the rest are 64 random bits taken as signed, so about half
    // of those are negative.
    std::int64_t integer() {
        constexpr std::int64_t extremes[] = {0,
                                             1,
                                             -1,
                                             2,
                                             300,
                                             std::numeric_limits<std::int64_t>::max(),
                                             std::numeric_limits<std::int64_t>::min()};
        return chance(2) ? extremes[pick(std::size(extremes))]
                         : static_cast<std::int64_t>(random_());
    }
    // Outside the listed edges the range is ±1e20. int64 ends near 9.2e18, so roughly nine in ten
    // of those values do not fit an int64.
    double real() {
        constexpr double extremes[] = {0.5,
                                       -0.0,
                                       2.0,
                                       9e15,
                                       -9e15,
                                       1e16,
                                       1e300,
                                       -1e300,
                                       std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::denorm_min()};
        return chance(2) ? extremes[pick(std::size(extremes))]
                         : std::uniform_real_distribution<double>(-1e20, 1e20)(random_);
    }
    // Wraps a text from the inside out: depth 2 gives [[text]]. The loop builds it without
    // recursion, and `inner` is assigned again right after each move, so its moved-from state is
    // not read.
    JSONValue deepArray(int depth) {
        JSONValue inner(text());
        for (int i = 0; i < depth; ++i) {
            JSONValue::Array outer;
            outer.push_back(std::move(inner)); // an initializer list would copy the whole chain
            inner = JSONValue(std::move(outer));
        }
        return inner;
    }
    std::string longText() {
        std::string out;
        switch (pick(3)) {
        case 0: // one character again and again
            out.assign(100'000, static_cast<char>('a' + pick(26)));
            break;
        case 1: // digits: a number far beyond any range
            out.assign(100'000, '9');
            break;
        default: // fragments up to 100,000 bytes, invisible and control characters among them
            // The "\0" entry appends nothing here and the loop just draws again. The last fragment
            // may overshoot the limit by up to 35 bytes, as the longest one has 36.
            while (out.size() < 100'000) {
                out += fragments[pick(std::size(fragments))];
            }
        }
        return out;
    }

    std::mt19937_64 random_;
    // Long texts still to be handed out, over the whole life of the object and not per round.
    int longTexts_;
};

// Counts what escaped as anything but a ControlError.
struct Escapes {
    // Keeps rising after the messages stop: seven escapes print five failures and leave 7 here,
    // which the check at the end of each test reports.
    int count = 0;

    // A ControlError is an accepted outcome and is dropped. Its handler must stay first, or a more
    // general one below could take it and count it. Runs can be nested; the inner one handles its
    // own exceptions, so the outer call carries on.
    template <class Call> void run(const char *what, Call &&call) {
        try {
            call();
        } catch (const ControlError &) {
        } catch (const std::exception &error) {
            if (++count <= 5) {
                ADD_FAILURE() << what << " threw " << error.what();
            }
        } catch (...) {
            if (++count <= 5) {
                ADD_FAILURE() << what << " threw something else";
            }
        }
    }
};

TEST(ReferenceFuzzTests, ArgumentsEitherReadOrFailWithAControlError) {
    Inputs inputs(0x5eed'a11ce, 6);
    Escapes escapes;
    const std::vector<OperationSpec> &operations = OperationTable::all();
    for (int round = 0; round < 1000; ++round) {
        // Picking a real operation gives the bag real parameter names and kinds to check the
        // random values against.
        const OperationSpec &spec = operations[inputs.pick(operations.size())];
        std::vector<std::string> names;
        for (const ParameterSpec &parameter : spec.parameters) {
            names.push_back(parameter.name);
        }
        // One name the operation most likely does not know, so that unknown arguments are covered
        // as well.
        names.push_back(inputs.text());
        JSONObject raw;
        for (std::size_t i = inputs.pick(4); i > 0; --i) {
            // The same name can be drawn twice, so `raw` may end up with fewer keys than the loop
            // has rounds.
            raw.set(names[inputs.pick(names.size())], inputs.value());
        }
        const RuntimeEnvironment runtime =
            inputs.chance(3) ? sandboxedRuntime() : RuntimeEnvironment(RuntimeFacts{});
        const CallStyle style = inputs.chance(2) ? CallStyle::tool : CallStyle::commandLine;
        // The outer run covers the constructor and `exampleText`. If the constructor refuses the
        // input with a ControlError, the reads of this round are skipped.
        escapes.run("Arguments", [&] {
            const Arguments arguments(spec, raw, runtime, style);
            // Each name is read as every type, whatever the operation declares, so mismatched
            // reads are exercised too.
            for (const std::string &name : names) {
                escapes.run("value", [&] { arguments.value(name); });
                escapes.run("string", [&] { arguments.string(name); });
                escapes.run("boolean", [&] { arguments.boolean(name); });
                escapes.run("number", [&] { arguments.number(name); });
                escapes.run("choice", [&] { arguments.choice(name, {"left", "right"}); });
                escapes.run("object", [&] { arguments.object(name); });
                escapes.run("strings", [&] { arguments.strings(name); });
            }
            arguments.exampleText();
        });
    }
    EXPECT_EQ(escapes.count, 0);
}

TEST(ReferenceFuzzTests, ReferencesEitherResolveOrFailWithAControlError) {
    Inputs inputs(0xd15b'1a75, 3);
    Escapes escapes;
    for (int round = 0; round < 30; ++round) {
        // Displays and a settings file of random names and keys, not normalised: the directory
        // must cope with whatever a file or the system hands it.
        FakeControlEnvironment environment;
        std::vector<std::string> uuids;
        for (std::size_t i = inputs.pick(5); i > 0; --i) {
            // Half are well-formed UUIDs, half any text, which may be empty or equal to another
            // display's.
            uuids.push_back(inputs.chance(2) ? Uuid::random().text() : inputs.text());
            // Origins run from -2500 to 2499 and sizes from 0 to 2999, so frames can overlap or
            // have no area. The flags are drawn per display: none or several may be the main one.
            ControlDisplay display{.uuid = uuids.back(),
                                   .name = inputs.text(),
                                   .frame = {static_cast<double>(inputs.pick(5000)) - 2500,
                                             static_cast<double>(inputs.pick(5000)) - 2500,
                                             static_cast<double>(inputs.pick(3000)),
                                             static_cast<double>(inputs.pick(3000))},
                                   .isMain = inputs.chance(3),
                                   .isBuiltIn = inputs.chance(4)};
            environment.displays_.push_back(display);
        }
        testing::SettingsFixture fixture;
        for (std::size_t i = inputs.pick(5); i > 0; --i) {
            // These displays are known to the settings only; adding them to `uuids` lets docks sit
            // on displays that are not connected.
            uuids.push_back(inputs.chance(2) ? Uuid::random().text() : inputs.text());
            fixture.display(uuids.back(), inputs.text());
        }
        constexpr DockEdge edges[] = {DockEdge::bottom, DockEdge::top, DockEdge::left,
                                      DockEdge::right};
        // `pick` must not be called with 0, and without any display there is nothing to put a dock
        // on.
        if (!uuids.empty()) {
            for (std::size_t i = inputs.pick(6); i > 0; --i) {
                // Displays and edges are drawn with repeats, so two docks can ask for the same
                // edge of the same display.
                fixture.dock(uuids[inputs.pick(uuids.size())], edges[inputs.pick(4)]);
            }
            if (inputs.chance(3)) {
                fixture.freeDock(uuids[inputs.pick(uuids.size())]);
            }
        }
        DockSettings settings = fixture.settings();
        settings.knownDisplays[inputs.text()] = inputs.text(); // after normalising: raw text

        DockLayout layout = bench::mixedLayout(static_cast<int>(inputs.pick(40)));
        for (std::size_t i = inputs.pick(4); i > 0; --i) {
            DockItem item = DockItem::app("/" + inputs.text(), inputs.text(), inputs.text());
            // The item is built as an app and only its kind is changed, so a file item can carry
            // an app's random fields.
            item.kind = inputs.chance(2) ? DockItemKind::app : DockItemKind::file;
            layout.items.push_back(std::move(item));
        }

        const CallStyle style = inputs.chance(2) ? CallStyle::tool : CallStyle::commandLine;
        // One resolver in four gets random text as its last argument instead of an absolute path.
        const ReferenceResolver resolver(settings, DisplayDirectory(environment, settings, style),
                                         inputs.chance(4) ? inputs.text() : "/home/tester");
        const DisplayDirectory &directory = resolver.displays();
        for (const DisplayEntry &entry : directory.entries()) {
            escapes.run("position(of:)", [&] { directory.position(entry); });
        }
        for (const DockConfig &dock : settings.docks) {
            // Feeds the resolver its own output. A ControlError is accepted here as well; the test
            // asks only that nothing else is thrown.
            escapes.run("reference", [&] { resolver.dock(resolver.reference(dock), "dock"); });
        }
        // The same text goes through each lookup in a run of its own, so a refusal by one does not
        // keep the others from being tried.
        for (int call = 0; call < 20; ++call) {
            const std::string text = inputs.text();
            escapes.run("resolve", [&] { directory.resolve(text, "display"); });
            escapes.run("dock", [&] { resolver.dock(text, "dock"); });
            escapes.run("list", [&] { resolver.list(text, "list"); });
            escapes.run("normalizedPath", [&] { ReferenceResolver::normalizedPath(text, text); });
            // These two lookups take JSON, so half the time they get a value of any shape instead
            // of the text.
            const JSONValue value = inputs.chance(2) ? JSONValue(text) : inputs.value();
            escapes.run("itemIndex", [&] { resolver.itemIndex(value, layout, "list", "item"); });
            escapes.run("position", [&] { resolver.position(value, layout, "list"); });
        }
        // Covers the random items added above together with the generated ones.
        for (const DockItem &item : layout.items) {
            escapes.run("name", [&] { ReferenceResolver::name(item); });
        }
    }
    EXPECT_EQ(escapes.count, 0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
