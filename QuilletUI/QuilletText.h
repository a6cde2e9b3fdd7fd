// The one settable text bundle of the application: every user-visible text is looked up in it by
// its English source text. Unless something sets another bundle it is the main bundle, that of
// the installed platform record.
//
//     QuilletText::lookup("Quit Moorlane");           // from the "Localizable" table, else the key
//     QuilletText::setBundle(languageFolderBundle);   // every later lookup reads this one
//
// A key the table holds gives its text, even an empty one; a key it lacks comes back unchanged.
// A host sets the bundle only at start-up; tests use ScopedBundle, which restores the one
// before. Main thread.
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

    // Puts a bundle in force for its lifetime (nullptr: the main bundle), then the one before.
    class ScopedBundle {
      public:
        explicit ScopedBundle(std::shared_ptr<const platform::AppBundle> bundle);
        ~ScopedBundle();
        ScopedBundle(const ScopedBundle &) = delete;
        ScopedBundle &operator=(const ScopedBundle &) = delete;

      private:
        std::shared_ptr<const platform::AppBundle> previous_;
    };
};

} // namespace moorlane
