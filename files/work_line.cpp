#include "files/work_line.h"

namespace {

void appendField(std::string& line, std::span<const char> field) {
    for (char byte : field) {
        if (byte == '"')
            byte = '\'';
        else if (byte == 26)
            byte = ' ';
        line += byte;
    }
}

}  // namespace

std::string workLine(std::span<const char> field1, std::span<const char> field2,
                     std::span<const char> field3) {
    std::string line;
    line.reserve(field1.size() + field2.size() + field3.size() + 10);
    line += '"';
    appendField(line, field1);
    line += "\",\"";
    appendField(line, field2);
    line += "\",\"";
    appendField(line, field3);
    line += "\"\r\n";
    return line;
}
