// The one settable text bundle of the application: every user-visible text is looked up in it by
// its English source text. Unless something sets another bundle it is the main bundle, that of
// the installed platform record.
//
//     QuilletText::lookup("Quit Moorlane");           // from the "Localizable" table, else the key
//     QuilletText::setBundle(languageFolderBundle);   // every later lookup reads this one
//
// Main thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace moorlane::platform {
class AppBundle;
}

namespace moorlane {

class QuilletText {
  public:
    QuilletText() = delete;

    // The bundle set last, else the main bundle (nullptr while the installed record has none).
    static const platform::AppBundle *bundle();
    // nullptr goes back to the main bundle.
    static void setBundle(std::shared_ptr<const platform::AppBundle> bundle);

    // The text of the key in the "Localizable" table of bundle(), else the key itself.
    static std::string lookup(std::string_view key);
};

} // namespace moorlane
