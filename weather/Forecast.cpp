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
    return Forecast::Period{(*period)["summary"]["symbol_code"].stringValue()};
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

struct TooDeep {};

// Reads the text once, keeping only the tree above, and decodes each step as soon as it is
// complete; the steps are then dropped from the value, which keeps an empty list in their place.
// Only the first step that does not decode is kept, as decoding in order would stop there.
class StepReader {
  public:
    bool operator()(int depth, nlohmann::json::parse_event_t event, nlohmann::json &parsed) {
        using Event = nlohmann::json::parse_event_t;
        const std::size_t level = static_cast<std::size_t>(depth);
        switch (event) {
        case Event::object_start:
        case Event::array_start: {
            if (level + 1 > maxDocumentDepth) {
                throw TooDeep{};
            }
            const Member node = level == 0 ? Member::root : childAt(level);
            place(level, node, event == Event::array_start);
            if (node == Member::series) {
                steps_.clear();
                failure_.reset();
                index_ = 0;
            }
            return node != Member::pruned && !(node == Member::step && failure_);
        }
        case Event::key:
            place(level, memberOf(nodes_[level - 1], parsed.get_ref<const std::string &>()), false);
            return nodes_[level] != Member::pruned;
        case Event::value:
            if (level > 0 && isArray_[level - 1]) {
                const Member node = childAt(level);
                if (node == Member::step) {
                    read(parsed);
                }
                return node != Member::pruned && node != Member::step;
            }
            return true;
        case Event::object_end:
        case Event::array_end:
            if (level > 0 && nodes_[level] == Member::step) {
                read(parsed);
                return false;
            }
            return true;
        }
        return true;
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
    // The node of a value at `level`: the member named by the last key there, or an element.
    Member childAt(std::size_t level) const {
        if (isArray_[level - 1]) {
            return nodes_[level - 1] == Member::series ? Member::step : Member::pruned;
        }
        return nodes_[level];
    }

    void place(std::size_t level, Member node, bool isArray) {
        if (nodes_.size() <= level) {
            nodes_.resize(level + 1, Member::pruned);
            isArray_.resize(level + 1, false);
        }
        nodes_[level] = node;
        isArray_[level] = isArray;
    }

    void read(const nlohmann::json &value) {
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

    std::vector<Member> nodes_;
    std::vector<bool> isArray_;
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
        StepReader reader;
        std::optional<nlohmann::json> root;
        try {
            root = nlohmann::json::parse(
                body.begin(), body.end(),
                [&reader](int depth, nlohmann::json::parse_event_t event, nlohmann::json &parsed) {
                    return reader(depth, event, parsed);
                },
                false);
        } catch (const TooDeep &) {
            root.reset();
        }
        if (!root || root->is_discarded()) {
            // Asked again only for the wording of the refusal, which throws.
            return decodeTree(parseDocument(body, maxDocumentDepth));
        }
        seriesOf(Decoder(*root));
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
