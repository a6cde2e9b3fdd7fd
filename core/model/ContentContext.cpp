/*
 * Turns the addresses of tab content into coded values and back. Larger addresses nest the smaller
 * ones as members, so a fault deep inside ends the whole decode with an exception and no partly
 * filled address is returned. The member names are the coded form: an encode and its decode have
 * to use the same ones.
 */
#include "core/model/ContentContext.h"

namespace moorlane {

const Url &StoreIdentity::unboundSource() {
    // Built once, on first use, so the returned reference stays valid for later callers. The parse
    // result is dereferenced directly, so the literal has to be one that Url::parse accepts.
    static const Url source = *Url::parse("moorlane-unbound:settings");
    return source;
}

void ArrangementScope::encode(Encoder &encoder) const {
    // {"current": {}} or {"preset": {"slot": n}}: one member naming the case.
    using Fields = std::map<std::string, std::int64_t>;
    encoder.beginObject();
    if (slot_) {
        encoder.encode("preset", Fields{{"slot", *slot_}});
    } else {
        encoder.encode("current", Fields{});
    }
}

ArrangementScope ArrangementScope::decode(const Decoder &decoder) {
    const bool current = decoder.contains("current");
    const bool preset = decoder.contains("preset");
    // Equal flags mean that both names are there or neither is. An empty object and one holding
    // both cases are refused alike, since neither tells which case is meant.
    if (current == preset) {
        throw decoder.typeMismatchDescribed("Invalid number of keys found, expected one.");
    }
    if (current) {
        // The contents of the object are not looked at, but a value of another type, such as true,
        // is refused.
        if (!decoder["current"].isObject()) {
            throw decoder["current"].typeMismatch("dictionary");
        }
        return ArrangementScope::current();
    }
    return ArrangementScope::preset(decoder["preset"].decode<std::int64_t>("slot"));
}

namespace {

// Reads the text that absoluteString wrote; a text that does not parse becomes a decoding error at
// this member.
Url decodeURL(const Decoder &decoder) {
    if (auto url = Url::parse(decoder.as<std::string>())) {
        return *url;
    }
    throw decoder.dataCorrupted("Invalid URL string.");
}

} // namespace

void StoreIdentity::encode(Encoder &encoder) const {
    encoder.encode("documentID", documentID);
    encoder.encode("effectiveURL", effectiveURL.absoluteString());
}

StoreIdentity StoreIdentity::decode(const Decoder &decoder) {
    return {decoder.decode<Uuid>("documentID"), decodeURL(decoder["effectiveURL"])};
}

void ContentContext::encode(Encoder &encoder) const {
    encoder.encode("store", store);
    encoder.encode("arrangement", arrangement);
    encoder.encode("setID", setID);
    encoder.encode("tabID", tabID);
    encoder.encode("contentRevision", contentRevision);
    encoder.encode("arrangementGeneration", arrangementGeneration);
}

ContentContext ContentContext::decode(const Decoder &decoder) {
    // Filled by position: setID and tabID share a type, as do the two counters, so swapping either
    // pair would still compile and yield a wrong address.
    return {decoder.decode<StoreIdentity>("store"),
            decoder.decode<ArrangementScope>("arrangement"),
            decoder.decode<Uuid>("setID"),
            decoder.decode<Uuid>("tabID"),
            decoder.decode<std::uint64_t>("contentRevision"),
            decoder.decode<std::uint64_t>("arrangementGeneration")};
}

void RenderContext::encode(Encoder &encoder) const {
    encoder.encode("content", content);
    encoder.encode("dockID", dockID);
    encoder.encode("selectionGeneration", selectionGeneration);
}

RenderContext RenderContext::decode(const Decoder &decoder) {
    return {decoder.decode<ContentContext>("content"), decoder.decode<Uuid>("dockID"),
            decoder.decode<std::uint64_t>("selectionGeneration")};
}

void QualifiedItemIdentity::encode(Encoder &encoder) const {
    encoder.encode("store", store);
    encoder.encode("arrangement", arrangement);
    encoder.encode("setID", setID);
    encoder.encode("tabID", tabID);
    encoder.encode("itemID", itemID);
}

QualifiedItemIdentity QualifiedItemIdentity::decode(const Decoder &decoder) {
    // Three ids of one type follow each other here, so their order must match the struct's
    // declaration.
    return {decoder.decode<StoreIdentity>("store"), decoder.decode<ArrangementScope>("arrangement"),
            decoder.decode<Uuid>("setID"), decoder.decode<Uuid>("tabID"),
            decoder.decode<Uuid>("itemID")};
}

} // namespace moorlane
