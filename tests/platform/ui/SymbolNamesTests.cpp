// Every symbol name the application's code can ask for is drawn, natively and in the pages. The
// names are gathered from the sources themselves, so that a name added anywhere is checked
// without this test being told of it:
//   - the first argument of an `image(` call (the view tree's symbol image, the symbol set's
//     lookup) and the second of a `label(` call;
//   - what is assigned to, or initialises, a name that holds a symbol ("symbol", "symbolName",
//     "fallbackSymbol", a menu entry's `image`), or a variable the code passes as a symbol;
//   - what a function named for a symbol, or one whose result is passed as one, returns;
//   - the arguments given to a parameter that holds a symbol, and the members that hold one in
//     the rows of a table or a brace initialiser of their type.
// Only literals are gathered: names a person chooses (a group's pictogram from its list, a world
// file's icons) come from tables in the code, which the rules above reach.
#include "platform/graphics/DrawnSymbols.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"
#include "platform/ui/HtmlRenderer.h"
#include "tests/platform/BuiltBeside.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

// Views into the file's text, which outlives them.
struct Token {
    enum class Kind { word, text, punct } kind;
    std::string_view value;
    int line = 0;
    // A punctuation token's character (0 for the others): compared as one, it keeps the scan of
    // every source fast in the unoptimised build.
    char mark = 0;
};

bool isOpen(const Token &t) { return t.mark == '(' || t.mark == '{' || t.mark == '['; }
bool isClose(const Token &t) { return t.mark == ')' || t.mark == '}' || t.mark == ']'; }

// A file's tokens, with where each bracket's group ends.
struct Tokens {
    std::vector<Token> list;
    std::vector<std::size_t> past;
    const Token &operator[](std::size_t i) const { return list[i]; }
    std::size_t size() const { return list.size(); }
};

// The file's words, string literals (their contents, escapes as written) and punctuation,
// without comments, preprocessor lines, character literals and raw strings. Plain pointer
// walks: the sanitizer build runs this unoptimised over every source of the application.
Tokens tokensOf(std::string_view source) {
    static const auto wordChars = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c) {
            table[static_cast<std::size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                                 (c >= '0' && c <= '9') || c == '_' || c >= 128;
        }
        return table;
    }();
    const auto word = [](char c) { return wordChars[static_cast<unsigned char>(c)]; };
    Tokens out;
    out.list.reserve(source.size() / 5);
    const char *const begin = source.data();
    const char *const end = begin + source.size();
    const char *p = begin;
    int line = 1;
    bool lineStart = true;
    const auto skipTo = [&](const char *stop) {
        for (; p < stop; ++p) {
            line += *p == '\n' ? 1 : 0;
        }
    };
    while (p < end) {
        const char c = *p;
        if (c == '\n') {
            ++line;
            ++p;
            lineStart = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++p;
        } else if (lineStart && c == '#') {
            // A directive, with its continued lines.
            while (p < end && *p != '\n') {
                if (*p == '\\' && p + 1 < end) {
                    line += p[1] == '\n' ? 1 : 0;
                    ++p;
                }
                ++p;
            }
        } else if (c == '/' && p + 1 < end && p[1] == '/') {
            while (p < end && *p != '\n') {
                ++p;
            }
        } else if (c == '/' && p + 1 < end && p[1] == '*') {
            const std::size_t close = source.find("*/", static_cast<std::size_t>(p - begin) + 2);
            skipTo(close == std::string_view::npos ? end : begin + close + 2);
        } else if (c == 'R' && p + 1 < end && p[1] == '"') {
            const std::size_t at = static_cast<std::size_t>(p - begin);
            const std::size_t open = source.find('(', at + 2);
            const std::string close =
                ")" + std::string(source.substr(at + 2, open - at - 2)) + "\"";
            const std::size_t stop = source.find(close, open);
            skipTo(stop == std::string_view::npos ? end : begin + stop + close.size());
        } else if (c == '"' || c == '\'') {
            lineStart = false;
            const char *start = ++p;
            while (p < end && *p != c && *p != '\n') {
                p += *p == '\\' && p + 1 < end ? 2 : 1;
            }
            if (c == '"') {
                out.list.push_back({Token::Kind::text,
                                    std::string_view(start, static_cast<std::size_t>(p - start)),
                                    line});
            }
            ++p;
        } else if (word(c)) {
            lineStart = false;
            const char *start = p;
            // A number's point stays in it; any other point is punctuation.
            const bool number = c >= '0' && c <= '9';
            while (p < end && (word(*p) || (number && *p == '.'))) {
                ++p;
            }
            out.list.push_back({Token::Kind::word,
                                std::string_view(start, static_cast<std::size_t>(p - start)),
                                line});
        } else {
            lineStart = false;
            out.list.push_back({Token::Kind::punct, std::string_view(p, 1), line, c});
            ++p;
        }
    }
    out.past.resize(out.size());
    std::vector<std::size_t> open;
    for (std::size_t k = 0; k < out.size(); ++k) {
        out.past[k] = k + 1;
        if (isOpen(out[k])) {
            open.push_back(k);
        } else if (isClose(out[k]) && !open.empty()) {
            out.past[open.back()] = k + 1;
            open.pop_back();
        }
    }
    for (const std::size_t unclosed : open) {
        out.past[unclosed] = out.size();
    }
    return out;
}

// "symbol", "symbolName", "fallbackSymbol", "presenceSymbol"; not "symbols" (the set, or a
// key's glyphs) nor "symbolColor".
bool holdsSymbol(std::string_view name) {
    for (const char *end : {"symbol", "Symbol", "symbolName", "SymbolName"}) {
        if (name.ends_with(end)) {
            return true;
        }
    }
    return false;
}

bool isKeyword(std::string_view word) {
    static constexpr std::array<std::string_view, 11> keywords{
        "if",     "for",      "while",   "switch",   "catch",        "return",
        "sizeof", "decltype", "alignof", "noexcept", "static_assert"};
    for (const std::string_view keyword : keywords) {
        if (keyword.size() == word.size() && keyword == word) {
            return true;
        }
    }
    return false;
}

bool is(const Tokens &tokens, std::size_t i, const char *value) {
    return i < tokens.size() && tokens[i].value == value && tokens[i].kind != Token::Kind::text;
}
bool is(const Tokens &tokens, std::size_t i, char mark) {
    return i < tokens.size() && tokens[i].mark == mark;
}

// The index just past the group that opens at `open`.
std::size_t pastGroup(const Tokens &tokens, std::size_t open) {
    return open < tokens.size() ? tokens.past[open] : tokens.size();
}

struct Range {
    std::size_t begin, end;
};

// The top-level elements of the group that opens at `open`.
std::vector<Range> elementsOf(const Tokens &tokens, std::size_t open) {
    std::vector<Range> elements;
    const std::size_t end = pastGroup(tokens, open) - 1;
    std::size_t start = open + 1;
    for (std::size_t i = open + 1; i < end; i = pastGroup(tokens, i)) {
        if (is(tokens, i, ',')) {
            elements.push_back({start, i});
            start = i + 1;
        }
    }
    if (start < end) {
        elements.push_back({start, end});
    }
    return elements;
}

struct Asked {
    std::string name;
    std::string where;
    bool emptyMeansNone;
};

class Scan {
  public:
    void file(std::string path, std::string text) {
        auto kept = std::make_unique<const std::string>(std::move(text));
        Tokens tokens = tokensOf(*kept);
        files_.push_back({std::move(path), std::move(kept), std::move(tokens)});
    }

    std::vector<Asked> run() {
        for (const auto &f : files_) {
            file_ = &f.path;
            learnDeclarations(f.tokens);
        }
        // What is passed as a symbol makes more names hold one: gather until nothing new.
        std::size_t known = 0;
        do {
            known = learned();
            for (const auto &f : files_) {
                file_ = &f.path;
                learnPassed(f.tokens);
            }
        } while (known != learned());
        for (const auto &f : files_) {
            file_ = &f.path;
            gather(f.path, f.tokens);
        }
        return asked_;
    }

  private:
    struct File {
        std::string path;
        std::unique_ptr<const std::string> text; // what the tokens view
        Tokens tokens;
    };
    // Names declared in a header are seen everywhere; those of a source file only in it.
    using Scoped = std::map<std::string, std::map<std::string, std::set<std::size_t>>, std::less<>>;
    std::string scope() const { return file_->ends_with(".h") ? std::string() : *file_; }
    const std::set<std::size_t> *lookUp(const Scoped &table, std::string_view name,
                                        std::set<std::size_t> &merged) const {
        merged.clear();
        // Most words name nothing of either table: a cheap sieve and a hash rule them out first.
        if (!mayBeDeclared(name) || !declaredNames_.contains(name)) {
            return nullptr;
        }
        const auto found = table.find(name);
        if (found == table.end()) {
            return nullptr;
        }
        for (const std::string &where : {std::string(), *file_}) {
            if (const auto in = found->second.find(where); in != found->second.end()) {
                merged.insert(in->second.begin(), in->second.end());
            }
        }
        return merged.empty() ? nullptr : &merged;
    }
    // A sieve over the declared names by first and last letter and length.
    static std::size_t sieveSlot(std::string_view name) {
        return (static_cast<unsigned char>(name.front()) * 31U +
                static_cast<unsigned char>(name.back()) * 7U + name.size()) %
               4096U;
    }
    bool mayBeDeclared(std::string_view name) const {
        return !name.empty() && sieve_[sieveSlot(name)];
    }
    void declare(std::string_view name) {
        if (!name.empty()) {
            sieve_[sieveSlot(name)] = true;
            declaredNames_.emplace(name);
        }
    }
    bool knownWord(std::string_view word) const {
        const auto found = symbolWords_.find(*file_);
        return found != symbolWords_.end() && found->second.contains(word);
    }
    std::size_t learned() const {
        std::size_t count = symbolFunctions_.size();
        for (const auto &entry : symbolWords_) {
            count += entry.second.size();
        }
        for (const auto &entry : parameters_) {
            for (const auto &scoped : entry.second) {
                count += scoped.second.size();
            }
        }
        return count;
    }

    // The body after a function's parameters that open at `open`, if it is a definition.
    static std::optional<std::size_t> bodyOf(const Tokens &tokens, std::size_t open) {
        std::size_t body = pastGroup(tokens, open);
        while (body < tokens.size() &&
               (is(tokens, body, "const") || is(tokens, body, "noexcept") ||
                is(tokens, body, "override") || is(tokens, body, "mutable"))) {
            ++body;
        }
        return is(tokens, body, '{') ? std::optional(body) : std::nullopt;
    }

    static bool stringType(const Tokens &tokens, Range r) {
        for (std::size_t i = r.begin; i < r.end; ++i) {
            const std::string_view v = tokens[i].value;
            if (v == "string" || v == "string_view" || v == "char") {
                return true;
            }
        }
        return false;
    }
    // The name a declaration element declares: its last word before any default.
    static std::string declared(const Tokens &tokens, Range r) {
        std::string name;
        for (std::size_t i = r.begin; i < r.end; ++i) {
            if (is(tokens, i, '=') || is(tokens, i, '{')) {
                break;
            }
            if (tokens[i].kind == Token::Kind::word) {
                name = tokens[i].value;
            }
        }
        return name;
    }

    // Functions (and lambdas kept in a name) with a parameter that holds a symbol, and
    // structures with such a member.
    void learnDeclarations(const Tokens &tokens) {
        for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
            std::size_t open = i + 1;
            if (tokens[i].kind == Token::Kind::word && is(tokens, i + 1, '=') &&
                is(tokens, i + 2, '[')) {
                open = pastGroup(tokens, i + 2);
            }
            // A declaration's name follows its type (a word, `&`, `*`, `>`, `::`); a call's
            // follows an operator, a bracket or `return`.
            const bool declaration =
                open != i + 1 ||
                (i > 0 &&
                 ((tokens[i - 1].kind == Token::Kind::word && tokens[i - 1].value != "return") ||
                  is(tokens, i - 1, '&') || is(tokens, i - 1, '*') || is(tokens, i - 1, '>') ||
                  is(tokens, i - 1, ':')));
            if (declaration && tokens[i].kind == Token::Kind::word && !isKeyword(tokens[i].value) &&
                is(tokens, open, '(')) {
                const auto params = elementsOf(tokens, open);
                for (std::size_t k = 0; k < params.size(); ++k) {
                    const Range p = params[k];
                    if (p.end - p.begin >= 2 && stringType(tokens, p) &&
                        holdsSymbol(declared(tokens, p))) {
                        parameters_[std::string(tokens[i].value)][scope()].insert(k);
                        declare(tokens[i].value);
                    }
                }
            }
            if ((is(tokens, i, "struct") || is(tokens, i, "class")) &&
                tokens[i + 1].kind == Token::Kind::word) {
                std::size_t open = i + 2;
                while (open < tokens.size() && !is(tokens, open, '{') && !is(tokens, open, ';')) {
                    ++open;
                }
                if (is(tokens, open, '{')) {
                    learnMembers(std::string(tokens[i + 1].value), tokens, open);
                }
            }
        }
    }

    void learnMembers(const std::string &type, const Tokens &tokens, std::size_t open) {
        const std::size_t end = pastGroup(tokens, open) - 1;
        std::size_t index = 0;
        std::size_t start = open + 1;
        for (std::size_t i = open + 1; i < end; ++i) {
            if (isOpen(tokens[i]) && !is(tokens, i, '{')) {
                i = pastGroup(tokens, i) - 1;
                continue;
            }
            const bool body = is(tokens, i, '{');
            if (body) {
                i = pastGroup(tokens, i) - 1;
            }
            if (!is(tokens, i, ';') && !(body && i + 1 < end && !is(tokens, i + 1, ';'))) {
                continue;
            }
            const Range member{start, i};
            start = i + 1;
            bool function = false, skipped = false;
            for (std::size_t j = member.begin; j < member.end; ++j) {
                function = function || is(tokens, j, '(');
                skipped = skipped || is(tokens, j, "static") || is(tokens, j, "using") ||
                          is(tokens, j, "struct") || is(tokens, j, "enum") ||
                          is(tokens, j, "friend") || is(tokens, j, "class");
            }
            if (member.end == member.begin || skipped || function) {
                continue;
            }
            if (stringType(tokens, member) && holdsSymbol(declared(tokens, member))) {
                members_[type][scope()].insert(index);
                declare(type);
            }
            ++index;
        }
    }

    // A bare variable passed where a symbol goes holds one (a parameter of the function it is
    // passed in makes that function take a symbol there); so does a function whose result is.
    struct Definition {
        std::string name;
        std::vector<std::string> parameters;
        std::size_t end;
    };
    void learnFrom(const Tokens &tokens, Range r, const std::vector<Definition> &within) {
        std::size_t i = r.begin;
        if (is(tokens, i, "std") && is(tokens, i + 1, ':')) {
            i += 3; // std::string(x)
        }
        if (i + 1 == r.end && tokens[i].kind == Token::Kind::word) {
            symbolWords_[*file_].insert(std::string(tokens[i].value));
            if (!within.empty()) {
                const Definition &in = within.back();
                for (std::size_t k = 0; k < in.parameters.size(); ++k) {
                    if (in.parameters[k] == tokens[i].value) {
                        parameters_[in.name][scope()].insert(k);
                        declare(in.name);
                    }
                }
            }
        }
        if (i + 1 < r.end && tokens[i].kind == Token::Kind::word && is(tokens, i + 1, '(') &&
            pastGroup(tokens, i + 1) == r.end && tokens[i].value != "string" &&
            tokens[i].value != "string_view") {
            symbolFunctions_.insert(std::string(tokens[i].value));
        }
    }

    // The arguments of a call at `open` that take a symbol, by the called name.
    std::vector<Range> symbolArguments(const Tokens &tokens, std::string_view name,
                                       std::size_t open) const {
        std::set<std::size_t> at;
        if (name == "image") {
            at.insert(0);
        } else if (name == "label") {
            at.insert(1);
        }
        std::set<std::size_t> merged;
        for (const Scoped *table : {&parameters_, &members_}) {
            if (const auto *found = lookUp(*table, name, merged)) {
                at.insert(found->begin(), found->end());
            }
        }
        std::vector<Range> out;
        if (at.empty()) {
            return out;
        }
        const auto args = elementsOf(tokens, open);
        for (const std::size_t k : at) {
            if (k < args.size()) {
                out.push_back(args[k]);
            }
        }
        return out;
    }

    void learnPassed(const Tokens &tokens) {
        std::vector<Definition> within;
        for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
            while (!within.empty() && i >= within.back().end) {
                within.pop_back();
            }
            if (tokens[i].kind != Token::Kind::word ||
                !(is(tokens, i + 1, '(') || is(tokens, i + 1, '{'))) {
                continue;
            }
            for (const Range r : symbolArguments(tokens, tokens[i].value, i + 1)) {
                learnFrom(tokens, r, within);
            }
            if (is(tokens, i + 1, '(') && !isKeyword(tokens[i].value)) {
                if (const auto body = bodyOf(tokens, i + 1)) {
                    Definition d{std::string(tokens[i].value), {}, pastGroup(tokens, *body)};
                    for (const Range p : elementsOf(tokens, i + 1)) {
                        d.parameters.push_back(declared(tokens, p));
                    }
                    within.push_back(std::move(d));
                }
            }
        }
    }

    // The literals of an expression outside any call, bracket or brace in it (a choice
    // between two names gives both), and those inside std::string(…).
    void literals(const Tokens &tokens, Range r, const std::string &path, bool emptyMeansNone) {
        int depth = 0;
        for (std::size_t i = r.begin; i < r.end; ++i) {
            const bool wrapped =
                depth == 1 && i >= 2 && is(tokens, i - 1, '(') &&
                (tokens[i - 2].value == "string" || tokens[i - 2].value == "string_view");
            if (tokens[i].kind == Token::Kind::text && (depth == 0 || wrapped)) {
                asked_.push_back({std::string(tokens[i].value),
                                  path + ":" + std::to_string(tokens[i].line), emptyMeansNone});
            }
            depth += isOpen(tokens[i]) ? 1 : isClose(tokens[i]) ? -1 : 0;
        }
    }

    // A table's rows of a type with members that hold symbols: braces that hold values, inside
    // braces that hold only braces.
    void rows(const Tokens &tokens, std::size_t open, const std::set<std::size_t> &at,
              const std::string &path) {
        const auto elements = elementsOf(tokens, open);
        bool allBraces = !elements.empty();
        for (const Range e : elements) {
            allBraces =
                allBraces && is(tokens, e.begin, '{') && pastGroup(tokens, e.begin) == e.end;
        }
        if (allBraces) {
            for (const Range e : elements) {
                rows(tokens, e.begin, at, path);
            }
            return;
        }
        for (const std::size_t k : at) {
            if (k < elements.size()) {
                literals(tokens, elements[k], path, true);
            }
        }
    }

    void gather(const std::string &path, const Tokens &tokens) {
        // The functions whose bodies are being read: name, result type and where the body ends.
        struct Function {
            std::string name, result;
            std::size_t end;
        };
        std::vector<Function> functions;
        std::set<std::size_t> merged;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            while (!functions.empty() && i >= functions.back().end) {
                functions.pop_back();
            }
            const Token &t = tokens[i];
            if (t.kind != Token::Kind::word) {
                continue;
            }
            if (is(tokens, i + 1, '(') || is(tokens, i + 1, '{')) {
                const std::string_view name = t.value;
                for (const Range r : symbolArguments(tokens, name, i + 1)) {
                    literals(tokens, r, path, name != "image");
                }
                // A function's definition: its name, then its body after the parameters.
                const auto body = is(tokens, i + 1, '(') ? bodyOf(tokens, i + 1) : std::nullopt;
                if (body && !isKeyword(name)) {
                    // Its result type: the word before its name and the name's qualifiers.
                    std::size_t k = i;
                    while (k >= 3 && is(tokens, k - 1, ':') && is(tokens, k - 2, ':')) {
                        k -= 3;
                    }
                    while (k >= 1 && (is(tokens, k - 1, '&') || is(tokens, k - 1, '*'))) {
                        --k;
                    }
                    const std::string result =
                        k >= 1 ? std::string(tokens[k - 1].value) : std::string();
                    functions.push_back({std::string(name), result, pastGroup(tokens, *body)});
                }
            }
            // A table of a type with symbol members: `Type name[] = {…}`, `array<Type, n> name
            // = {{…}}`, `vector<Type> name = {…}`.
            if (const auto *at = lookUp(members_, t.value, merged)) {
                std::size_t j = i + 1;
                while (j < tokens.size() && !is(tokens, j, '=') && !is(tokens, j, ';') &&
                       !is(tokens, j, '{') && !is(tokens, j, '(') && j < i + 12) {
                    ++j;
                }
                if (is(tokens, j, '=') && is(tokens, j + 1, '{')) {
                    rows(tokens, j + 1, *at, path);
                } else if (is(tokens, j, '{') && j > i + 1 &&
                           tokens[j - 1].kind == Token::Kind::word) {
                    rows(tokens, j, *at, path);
                }
            }
            if (t.value == "return" && !functions.empty()) {
                const Function &in = functions.back();
                if (holdsSymbol(in.name) || symbolFunctions_.contains(in.name)) {
                    std::size_t end = i + 1;
                    while (end < tokens.size() && !is(tokens, end, ';')) {
                        end = isOpen(tokens[end]) ? pastGroup(tokens, end) : end + 1;
                    }
                    literals(tokens, {i + 1, end}, path, true);
                }
                // `return {…};` of a type with members that hold symbols.
                if (const auto *at = lookUp(members_, in.result, merged);
                    at && is(tokens, i + 1, '{')) {
                    rows(tokens, i + 1, *at, path);
                }
            }
            // `symbol = …`, `.image = …`, `std::string_view fallbackSymbol = …`.
            const bool menuImage = t.value == "image" && i > 0 && is(tokens, i - 1, '.');
            if (is(tokens, i + 1, '=') && !is(tokens, i + 2, '=') &&
                (menuImage || holdsSymbol(t.value) || knownWord(t.value))) {
                std::size_t end = i + 2;
                while (end < tokens.size() && !is(tokens, end, ';') && !is(tokens, end, ',') &&
                       !isClose(tokens[end])) {
                    end = isOpen(tokens[end]) ? pastGroup(tokens, end) : end + 1;
                }
                literals(tokens, {i + 2, end}, path, true);
            }
        }
    }

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::vector<File> files_;
    const std::string *file_ = nullptr;
    std::unordered_set<std::string, Hash, std::equal_to<>> declaredNames_;
    std::vector<bool> sieve_ = std::vector<bool>(4096);
    Scoped parameters_;
    Scoped members_;
    std::map<std::string, std::set<std::string, std::less<>>> symbolWords_; // by file
    std::set<std::string, std::less<>> symbolFunctions_;
    std::vector<Asked> asked_;
};

std::string sourceRoot() {
    std::ifstream in(testing::builtBeside("source-root.txt"));
    std::string root;
    std::getline(in, root);
    return root;
}

std::vector<Asked> askedInSources(const std::string &root) {
    Scan scan;
    // The application, its settings kit, the view tree and the windows' controls, the tiles'
    // faces and forecasts, and the simulated desktop's applications.
    for (const char *folder : {"Moorlane", "QuilletUI", "platform/ui", "platform/windows",
                               "platform/sim", "core/widgets", "weather"}) {
        const std::filesystem::path base = std::filesystem::path(root) / folder;
        if (!std::filesystem::is_directory(base)) {
            continue;
        }
        for (const auto &entry : std::filesystem::recursive_directory_iterator(base)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) {
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            scan.file(std::filesystem::relative(entry.path(), root).string(), text.str());
        }
    }
    return scan.run();
}

TEST(SymbolNames, EveryNameTheCodeAsksForIsDrawnNativelyAndInThePages) {
    const std::string root = sourceRoot();
    ASSERT_TRUE(std::filesystem::is_directory(root + "/Moorlane")) << "source root: " << root;
    const std::vector<Asked> asked = askedInSources(root);
    std::map<std::string, std::string> names; // name → first place asked
    for (const Asked &a : asked) {
        if (!(a.name.empty() && a.emptyMeansNone)) {
            names.emplace(a.name, a.where);
        }
    }
    // The scan reaches every kind of place a name is asked from: a view's image, a function
    // named for its symbol, a tile's icon, a table's row, a parameter, a variable passed on.
    for (const char *known :
         {"xmark.circle.fill", "display", "trash.full", "speaker.plus.fill", "star.fill",
          "cursorarrow.click", "arrow.up.forward.app", "battery.25percent"}) {
        EXPECT_TRUE(names.contains(known)) << known << " was not found in the sources";
    }

    platform::sim::VirtualTime time;
    platform::sim::SimulatedFonts fonts;
    platform::DrawnSymbols symbols;
    // Every name in one page, each its own image, the page written once.
    std::vector<Node> images;
    for (const auto &[name, where] : names) {
        EXPECT_NE(symbols.image(name, 16), nullptr)
            << (name.empty() ? std::string("an empty name") : name)
            << " is not drawn natively; asked at " << where;
        images.push_back(image(name).frame(16, 16));
    }
    Host host(vstack({}, std::move(images)), time.mainLoop(), fonts);
    host.layout({16, 16.0 * static_cast<double>(names.size() + 1)});
    const std::string html = HtmlRenderer(symbols).render(host.tree()).html;
    for (const auto &[name, where] : names) {
        const std::size_t at = html.find("data-symbol=\"" + HtmlRenderer::escape(name) + "\"");
        const std::size_t end = html.find("</svg>", at);
        const std::string drawn =
            at == std::string::npos ? std::string() : html.substr(at, end - at);
        EXPECT_TRUE(drawn.find("<path") != std::string::npos ||
                    drawn.find("<image") != std::string::npos)
            << (name.empty() ? std::string("an empty name") : name)
            << " is not drawn in the pages; asked at " << where << ": " << drawn;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
