// The arguments of one control call, checked against the operation's parameters and read
// through typed getters that accept what a person or an assistant may loosely write.
//
//     Arguments args(*OperationTable::find("add_dock"), raw, runtime, CallStyle::tool);
//     args.string("display");        // "Studio Display", or nothing when not given
//     args.boolean("dry_run");       // the text "yes" reads as true
//     args.choice("edge", {"left", "right"});   // " LEFT " gives "left"
//
// Construction refuses the first unknown argument, then the first missing required one; a null
// member means "not given" except for parameters that take null (numberOrNull, any). Every
// getter fails with one invalid_argument form. All failures are ControlError.
//
// A whole document may come as the JSON text the caller wrote instead of as a value (texts, for
// parameters marked `document`): objectText then writes its compact text from those bytes, so
// that the document is built once, by whoever reads that text, or not at all when it is too
// large.
#pragma once

#include "control/foundation/CallStyle.h"
#include "control/foundation/JSONObject.h"
#include "control/foundation/JSONValue.h"
#include "control/foundation/OperationSpec.h"
#include "core/environment/RuntimeEnvironment.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

class ControlError;

// Object arguments given as the JSON text the caller wrote, by name. Each text is a view into the
// caller's message and must outlive the call.
using ArgumentTexts = std::vector<std::pair<std::string, std::string_view>>;

class Arguments {
  public:
    // Throws ControlError (unknown_argument, missing_argument).
    Arguments(OperationSpec spec, const JSONObject &raw, RuntimeEnvironment runtime,
              CallStyle style, ArgumentTexts texts = {});

    const OperationSpec &spec() const { return spec_; }
    const RuntimeEnvironment &runtime() const { return runtime_; }
    CallStyle style() const { return style_; }
    // The validated arguments in the caller's key order.
    const JSONObject &raw() const { return raw_; }

    // "Example arguments: {...}" for tool calls, "Example: radozov ..." for the command line.
    std::string exampleText() const;

    // The member as stored, null included; nothing when not given.
    std::optional<JSONValue> value(std::string_view name) const;

    // Each getter gives nothing when the argument was not given and throws invalid_argument when
    // it was given in a form it cannot take.
    std::optional<std::string> string(std::string_view name) const;
    std::optional<bool> boolean(std::string_view name) const;
    std::optional<double> number(std::string_view name) const;
    std::optional<std::string> choice(std::string_view name,
                                      std::span<const std::string> allowed) const;
    std::optional<std::string> choice(std::string_view name,
                                      std::initializer_list<std::string_view> allowed) const;
    std::optional<JSONObject> object(std::string_view name) const;
    // An object argument's compact text, byte for byte as JSONValue::serialized writes it, given
    // as a value or as text; a text longer than atMost is cut after atMost + 1 bytes.
    std::optional<std::string> objectText(std::string_view name, std::size_t atMost) const;
    std::optional<std::vector<std::string>> strings(std::string_view name) const;

    bool operator==(const Arguments &) const = default;

  private:
    ControlError invalid(std::string_view name, std::string_view expected, const JSONValue &got,
                         const std::vector<std::string> *allowed = nullptr) const;
    std::string help(const ParameterSpec &parameter) const;
    // The text the argument was given as; nothing when it was given as a value or not at all.
    std::optional<std::string_view> textOf(std::string_view name) const;

    OperationSpec spec_;
    RuntimeEnvironment runtime_;
    CallStyle style_;
    JSONObject raw_;
    ArgumentTexts texts_;
};

} // namespace moorlane
