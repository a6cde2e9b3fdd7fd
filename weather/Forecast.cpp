#include "weather/Forecast.h"

#include "foundation/Coding.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace moorlane {

namespace {

std::optional<Forecast::Period> decodePeriod(const Decoder &values, std::string_view key) {
    const std::optional<Decoder> period = values.ifPresent(key);
    if (!period) {
        return std::nullopt;
    }
    return Forecast::Period{std::string((*period)["summary"]["symbol_code"].stringValue())};
}

Forecast::Step decodeStep(const Decoder &step) {
    const Decoder values = step["data"];
    Forecast::Step decoded;
    decoded.time = step["time"].stringValue();
    decoded.airTemperature = values["instant"]["details"]["air_temperature"].doubleValue();
    decoded.next1Hours = decodePeriod(values, "next_1_hours");
    decoded.next6Hours = decodePeriod(values, "next_6_hours");
    decoded.next12Hours = decodePeriod(values, "next_12_hours");
    return decoded;
}

// The list of steps, checked for its place and type as every reading of it is.
Decoder seriesOf(const Decoder &document) {
    const Decoder series = document["properties"]["timeseries"];
    (void)series.size();
    return series;
}

Forecast decodeTree(const nlohmann::json &root) {
    const Decoder series = seriesOf(Decoder(root));
    Forecast forecast;
    const std::size_t count = series.size();
    for (std::size_t index = 0; index < count; ++index) {
        forecast.timeseries.push_back(decodeStep(series[index]));
    }
    return forecast;
}

// The members the forecast is read from, as a tree: every other member, and every list element
// but the steps, is left out while the text is read, so that what is built stays in proportion
// to what is used and not to how many values the reply holds.
enum class Member {
    pruned,
    root,
    properties,
    series,
    step,
    data,
    instant,
    details,
    period,
    summary,
    leaf
};
struct Edge {
    Member parent;
    std::string_view name;
    Member child;
};
constexpr std::array<Edge, 12> forecastMembers{{
    {Member::root, "properties", Member::properties},
    {Member::properties, "timeseries", Member::series},
    {Member::step, "time", Member::leaf},
    {Member::step, "data", Member::data},
    {Member::data, "instant", Member::instant},
    {Member::instant, "details", Member::details},
    {Member::details, "air_temperature", Member::leaf},
    {Member::data, "next_1_hours", Member::period},
    {Member::data, "next_6_hours", Member::period},
    {Member::data, "next_12_hours", Member::period},
    {Member::period, "summary", Member::summary},
    {Member::summary, "symbol_code", Member::leaf},
}};

Member memberOf(Member parent, std::string_view name) {
    for (const Edge &edge : forecastMembers) {
        if (edge.parent == parent && edge.name == name) {
            return edge.child;
        }
    }
    return Member::pruned;
}

// Reads the text once, building only the tree above, and decodes each step as soon as it is
// complete; the value keeps an empty list in the steps' place, for the checks of where it lies.
// Only the first step that does not decode is kept, as decoding in order would stop there.
class StepReader {
  public:
    using Json = nlohmann::json;

    explicit StepReader(Json &root) { frames_.push_back({Member::root, false, &root}); }

    bool null() { return value(nullptr); }
    bool boolean(bool flag) { return value(flag); }
    bool number_integer(Json::number_integer_t number) { return value(number); }
    bool number_unsigned(Json::number_unsigned_t number) { return value(number); }
    bool number_float(Json::number_float_t number, const Json::string_t &) { return value(number); }
    bool string(Json::string_t &text) { return value(std::move(text)); }
    bool binary(Json::binary_t &) { return value(nullptr); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool key(Json::string_t &name) {
        key_ = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) {
        return false;
    }

    // The steps of the list the text held last at its place, or the failure of the first that
    // did not decode.
    std::vector<Forecast::Step> takeSteps() {
        if (failure_) {
            throw *failure_;
        }
        return std::move(steps_);
    }

  private:
    struct Frame {
        Member node;
        bool isArray;
        // Where the values inside go; nothing for a part that is left out.
        Json *container;
    };

    // The node of the next value inside the innermost container.
    Member nextNode() const {
        const Frame &parent = frames_.back();
        if (parent.container == nullptr) {
            return Member::pruned;
        }
        if (parent.isArray) {
            return parent.node == Member::series ? Member::step : Member::pruned;
        }
        return memberOf(parent.node, key_);
    }

    // Where a value of the node goes in the tree: a step into a value of its own, every other
    // kept value into its container, at the last key or at the end.
    Json *place(Member node, Json value) {
        if (node == Member::step) {
            step_ = std::move(value);
            return &step_;
        }
        Json &parent = *frames_.back().container;
        if (frames_.size() == 1 && parent.is_discarded()) {
            parent = std::move(value);
            return &parent;
        }
        if (frames_.back().isArray) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json &member = parent[key_];
        member = std::move(value);
        return &member;
    }

    bool value(Json scalar) {
        if (frames_.size() == 1) {
            place(Member::root, std::move(scalar));
            return true;
        }
        const Member node = nextNode();
        if (node == Member::step) {
            read(scalar);
        } else if (node != Member::pruned) {
            place(node, std::move(scalar));
        }
        return true;
    }

    bool open(Json container) {
        // Deeper than documents may nest: refused, with the reader's wording asked for later.
        if (frames_.size() > maxDocumentDepth) {
            return false;
        }
        const bool isArray = container.is_array();
        if (frames_.size() == 1 && frames_.front().container->is_discarded()) {
            frames_.push_back({Member::root, isArray, place(Member::root, std::move(container))});
            return true;
        }
        const Member node = nextNode();
        if (node == Member::series) {
            steps_.clear();
            failure_.reset();
            index_ = 0;
        }
        const bool kept = node != Member::pruned && !(node == Member::step && failure_);
        if (!kept) {
            frames_.push_back({Member::pruned, isArray, nullptr});
            return true;
        }
        frames_.push_back({node, isArray, place(node, std::move(container))});
        return true;
    }

    bool close() {
        const Frame closed = frames_.back();
        frames_.pop_back();
        if (closed.node == Member::step) {
            read(step_);
            step_ = nullptr;
        }
        return true;
    }

    void read(const Json &value) {
        const std::size_t index = index_++;
        if (failure_) {
            return;
        }
        try {
            steps_.push_back(decodeStep(Decoder(value)));
        } catch (const DecodingError &error) {
            CodingPath path = {CodingKey::key("properties"), CodingKey::key("timeseries"),
                               CodingKey::at(static_cast<std::int64_t>(index))};
            path.insert(path.end(), error.codingPath().begin(), error.codingPath().end());
            failure_.emplace(error.kind(), std::move(path), error.description(),
                             error.missingKey());
        }
    }

    std::vector<Frame> frames_;
    std::string key_;
    Json step_;
    std::vector<Forecast::Step> steps_;
    std::optional<DecodingError> failure_;
    std::size_t index_ = 0;
};

} // namespace

std::variant<Forecast, WeatherFailure> decodeForecast(std::string_view body) {
    try {
        if (holdsNulByte(body)) {
            return WeatherFailure(WeatherDecodingFailure{"The data is not valid JSON."});
        }
        nlohmann::json root(nlohmann::json::value_t::discarded);
        StepReader reader(root);
        if (!nlohmann::json::sax_parse(body.begin(), body.end(), &reader) || root.is_discarded()) {
            // Asked again only for the wording of the refusal, which throws.
            return decodeTree(parseDocument(body, maxDocumentDepth));
        }
        seriesOf(Decoder(root));
        Forecast forecast;
        forecast.timeseries = reader.takeSteps();
        return forecast;
    } catch (const DecodingError &error) {
        const std::string path = renderCodingPath(error.codingPath());
        return WeatherFailure(WeatherDecodingFailure{
            path.empty() ? error.description() : path + ": " + error.description()});
    } catch (const std::exception &error) {
        return WeatherFailure(WeatherDecodingFailure{error.what()});
    }
}

} // namespace moorlane
