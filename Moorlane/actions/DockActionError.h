// The one error of the action services: a refusal or failure carrying the English source text of
// its message. Its description (what()) is that text looked up in the text bundle, the whole
// message a notice or a tile's status shows.
//
//     throw DockActionError("Choose an audio device first");
//     catch (const DockActionError &error) { error.text(); error.what(); }
#pragma once

#include <exception>
#include <string>

namespace moorlane {

class DockActionError : public std::exception {
  public:
    explicit DockActionError(std::string text);

    // The English source text.
    const std::string &text() const { return text_; }
    // The text looked up.
    const char *what() const noexcept override { return description_.c_str(); }

    bool operator==(const DockActionError &other) const { return text_ == other.text_; }

  private:
    std::string text_;
    std::string description_;
};

} // namespace moorlane
