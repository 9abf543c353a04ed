#include "terminal/terminal_description.h"

#include <term.h>

#include <algorithm>
#include <utility>

namespace kelvora {

namespace {

/// The string capability `name`; nothing when the description lacks it.
std::optional<std::string> stringCapability(const char* name) {
    const char* value = tigetstr(name);
    // tigetstr gives (char*)-1 for a name that is not a string capability, null for one the
    // terminal lacks.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0')
        return std::nullopt;
    return value;
}

}  // namespace

TerminalDescription readTerminalDescription(int fd) {
    TerminalDescription description;
    int status = 0;
    // With a status pointer, a missing description is reported instead of ending the program.
    if (setupterm(nullptr, fd, &status) != 0)
        return description;
    // tigetnum gives -1 for a number the terminal lacks.
    description.colours = std::max(tigetnum("colors"), 0);
    using Kind = Key::Kind;
    const std::pair<const char*, Key> capabilities[] = {
        {"kcub1", Key::named(Kind::Left)},
        {"kcuf1", Key::named(Kind::Right)},
        {"kcuu1", Key::named(Kind::Up)},
        {"kcud1", Key::named(Kind::Down)},
        {"khome", Key::named(Kind::Home)},
        {"kend", Key::named(Kind::End)},
        {"kich1", Key::named(Kind::Insert)},
        {"kdch1", Key::named(Kind::Delete)},
        {"kpp", Key::named(Kind::PageUp)},
        {"knp", Key::named(Kind::PageDown)},
        {"kbs", Key::named(Kind::Backspace)},
        {"kent", Key::named(Kind::Enter)},
        {"kLFT5", Key::named(Kind::CtrlLeft)},
        {"kRIT5", Key::named(Kind::CtrlRight)},
        {"kHOM5", Key::named(Kind::CtrlHome)},
        {"kEND5", Key::named(Kind::CtrlEnd)},
        {"kf1", Key::function(1)},
        {"kf2", Key::function(2)},
        {"kf3", Key::function(3)},
        {"kf4", Key::function(4)},
        {"kf5", Key::function(5)},
        {"kf6", Key::function(6)},
        {"kf7", Key::function(7)},
        {"kf8", Key::function(8)},
        {"kf9", Key::function(9)},
        {"kf10", Key::function(10)},
        {"kf11", Key::function(11)},
        {"kf12", Key::function(12)},
    };
    for (const auto& [name, key] : capabilities) {
        if (std::optional<std::string> value = stringCapability(name))
            description.keys.push_back({*std::move(value), key});
    }
    // Ss and Se are extended capabilities, read like the standard ones.
    if (const std::optional<std::string> setShape = stringCapability("Ss")) {
        std::optional<std::string> reset = stringCapability("Se");
        if (!reset) {
            const char* style0 = tiparm(setShape->c_str(), 0);
            reset = style0 != nullptr ? style0 : "";
        }
        description.cursorShapeReset = std::move(reset);
    }
    del_curterm(cur_term);
    return description;
}

}  // namespace kelvora
