/*
 * Maps option enumerators to looked-up titles and tints to system colours, and builds a small
 * colour dot from both mappings. The functions keep no state, so each call asks the string table
 * again.
 */
#include "Moorlane/tiles/StackOptionTitles.h"

#include "Moorlane/support/StringTables.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"

namespace moorlane {

// With no default label, a compiler that checks switches over enumerations can point out a tint
// added without a title. A value outside the enumeration, such as one cast from a stray integer,
// ends in the empty string.
std::string title(StackTint tint) {
    switch (tint) {
    case StackTint::red:
        return StringTables::lookup("Red");
    case StackTint::orange:
        return StringTables::lookup("Orange");
    case StackTint::yellow:
        return StringTables::lookup("Yellow");
    case StackTint::green:
        return StringTables::lookup("Green");
    case StackTint::teal:
        return StringTables::lookup("Teal");
    case StackTint::blue:
        return StringTables::lookup("Blue");
    case StackTint::purple:
        return StringTables::lookup("Purple");
    case StackTint::pink:
        return StringTables::lookup("Pink");
    }
    return {};
}

// The titles name only the key; the direction of sorting is a separate option and has no text
// here.
std::string title(StackSortKey key) {
    switch (key) {
    case StackSortKey::name:
        return StringTables::lookup("Name");
    case StackSortKey::dateAdded:
        return StringTables::lookup("Date Added");
    case StackSortKey::dateModified:
        return StringTables::lookup("Date Modified");
    case StackSortKey::dateCreated:
        return StringTables::lookup("Date Created");
    case StackSortKey::kind:
        return StringTables::lookup("Kind");
    }
    return {};
}

std::string title(StackStyle style) {
    switch (style) {
    case StackStyle::automatic:
        return StringTables::lookup("Automatic");
    case StackStyle::fan:
        return StringTables::lookup("Fan");
    case StackStyle::grid:
        return StringTables::lookup("Grid");
    case StackStyle::list:
        return StringTables::lookup("List");
    case StackStyle::menu:
        return StringTables::lookup("Menu");
    }
    return {};
}

std::string title(SpacerSize size) {
    switch (size) {
    case SpacerSize::small:
        return StringTables::lookup("Small");
    case SpacerSize::large:
        return StringTables::lookup("Large");
    case SpacerSize::flexible:
        return StringTables::lookup("Flexible");
    }
    return {};
}

// Kept in step with the tint titles by hand: a new tint needs a case in both switches.
platform::SystemColor systemColor(StackTint tint) {
    using platform::SystemColor;
    switch (tint) {
    case StackTint::red:
        return SystemColor::red;
    case StackTint::orange:
        return SystemColor::orange;
    case StackTint::yellow:
        return SystemColor::yellow;
    case StackTint::green:
        return SystemColor::green;
    case StackTint::teal:
        return SystemColor::teal;
    case StackTint::blue:
        return SystemColor::blue;
    case StackTint::purple:
        return SystemColor::purple;
    case StackTint::pink:
        return SystemColor::pink;
    }
    // Reached only by a value that is no enumerator. Gray belongs to none of the tints, so it
    // cannot be mistaken for one of them.
    return SystemColor::gray;
}

std::shared_ptr<const platform::Image> swatch(StackTint tint) {
    const platform::SystemColor color = systemColor(tint);
    // The drawing captures the colour's name and not its components, so each drawing resolves it
    // for the appearance it is given. The description is different: its title is looked up once,
    // here, and an image kept across a change of language keeps the old text.
    return platform::Image::drawn(
        {12, 12},
        [color](platform::Canvas &canvas, platform::Appearance appearance) {
            // Origin 1 plus size 10 ends at 11 in a box of 12, which leaves one point free on
            // every side for the circle's smooth edge.
            canvas.fill(platform::BezierPath::ellipse(Rect{{1, 1}, {10, 10}}),
                        platform::systemColor(color, appearance));
        },
        title(tint));
}

} // namespace moorlane
