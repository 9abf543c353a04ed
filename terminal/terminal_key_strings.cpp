/*
 * Asks the terminfo database which byte strings the terminal sends for its special keys and pairs
 * each with a Key. The description is loaded, queried name by name through a fixed table and
 * released again before the list is returned. A terminal without a description yields an empty
 * list.
 */
#include "terminal/terminal_key_strings.h"

#include <term.h>

#include <utility>

namespace kelvora {

std::vector<KeyString> terminalKeyStrings(int fd) {
    std::vector<KeyString> keys;
    int status = 0;
    // With a status pointer, a missing description is reported instead of ending the program.
    if (setupterm(nullptr, fd, &status) != 0)
        return keys;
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
    // The results keep the table's order, and two capabilities with the same string both go in:
    // duplicates are not removed here.
    for (const auto& [name, key] : capabilities) {
        const char* value = tigetstr(name);
        // tigetstr gives (char*)-1 for a name that is not a string capability, null for one the
        // terminal lacks.
        if (value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0')
            keys.push_back({value, key});
    }
    // tigetstr's pointers lead into the loaded description, so freeing it has to wait until the
    // loop is done with them.
    del_curterm(cur_term);
    return keys;
}

}  // namespace kelvora
