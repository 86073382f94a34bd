#include "schedule/schedule_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "records/object_states.h"
#include "schedule/schedule_lines.h"

namespace wendu {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kCsvSeparator = ';';

// The length of the UTF-8 sequence at `i`, 0 when it is not a valid one.
std::size_t sequenceLength(const std::string& s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    if (n == 2 && c < 0xC2) return 0;  // overlong
    return n;
}

// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string validUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceLength(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// ---- CSV ------------------------------------------------------------------------------------

std::string csvText(const std::string& text) {
    std::string cell = validUtf8(text);
    if (!cell.empty() && cell.front() != '\0' && std::strchr("=+-@", cell.front()))
        cell.insert(0, "'");
    if (cell.find_first_of(";\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// A quantity with the decimal comma Polish spreadsheets read as a number.
std::string csvNumber(const std::string& shown) {
    std::string out = shown;
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

void csvLine(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += kCsvSeparator;
        out += cells[i];
    }
    out += "\r\n";
}

// ---- JSON -----------------------------------------------------------------------------------

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char ch : validUtf8(text)) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string kindName(ScheduleKind kind) {
    switch (kind) {
        case ScheduleKind::Marking:
            return "marking";
        case ScheduleKind::Arrow:
            return "arrow";
        case ScheduleKind::Sign:
            return "sign";
        case ScheduleKind::Plate:
            return "plate";
        case ScheduleKind::Mounting:
            return "mounting";
        case ScheduleKind::SignalHead:
            break;
    }
    return "signal_head";
}

std::string jsonRow(const ScheduleRow& row, int number, const std::string& indent) {
    std::string out = indent + "{";
    if (number > 0) out += "\"lp\": " + std::to_string(number) + ", ";
    out += "\"symbol\": " + jsonString(row.symbol) + ", ";
    out += "\"description\": " + jsonString(row.description) + ", ";
    out += "\"unit\": " + jsonString(UnitText(row.unit)) + ", \"quantities\": [";
    for (int s = 0; s < kScheduleStates; ++s)
        out += (s ? ", " : "") + QuantityText(row.quantities[s], row.unit);
    out += "], \"total\": " + QuantityText(row.total(), row.unit) + "}";
    return out;
}

}  // namespace

std::string ScheduleCsv(const Schedule& schedule) {
    std::string out = kByteOrderMark;
    for (const ScheduleLine& line : ScheduleLines(schedule)) {
        std::vector<std::string> cells;
        for (int c = 0; c < kScheduleColumns; ++c) {
            const bool number = line.row && c >= kFirstQuantityColumn;
            cells.push_back(number ? csvNumber(line.cells[c]) : csvText(line.cells[c]));
        }
        csvLine(out, cells);
    }
    if (!schedule.problems.empty()) {
        out += "\r\n";
        csvLine(out, {"Uchwyt", "Blok", "Błąd"});
        for (const ScheduleProblem& p : schedule.problems)
            csvLine(out, {csvText(HandleText(p.handle)), csvText(p.block), csvText(p.what)});
    }
    return out;
}

std::string ScheduleJson(const Schedule& schedule) {
    std::string out = "{\n  \"columns\": [";
    const auto& titles = ScheduleColumnTitles();
    for (int c = 0; c < kScheduleColumns; ++c) out += (c ? ", " : "") + jsonString(titles[c]);
    out += "],\n  \"states\": [";
    for (int s = 0; s < kScheduleStates; ++s) out += (s ? ", " : "") + jsonString(StateText(s));
    out += "],\n  \"sections\": [";
    int number = 0;
    for (std::size_t i = 0; i < schedule.sections.size(); ++i) {
        const ScheduleSection& section = schedule.sections[i];
        out += i ? ",\n" : "\n";
        out += "    {\"kind\": " + jsonString(kindName(section.kind)) +
               ", \"title\": " + jsonString(section.title) + ",\n     \"rows\": [";
        for (std::size_t r = 0; r < section.rows.size(); ++r)
            out += (r ? ",\n" : "\n") + jsonRow(section.rows[r], ++number, "       ");
        out += "],\n     \"totals\": [";
        for (std::size_t t = 0; t < section.totals.size(); ++t)
            out += (t ? ",\n" : "\n") + jsonRow(section.totals[t], 0, "       ");
        out += "]}";
    }
    out += "],\n  \"painted_area\": " + jsonRow(schedule.paintedArea, 0, "") + ",\n";
    out += "  \"counted\": " + std::to_string(schedule.counted) + ",\n  \"problems\": [";
    for (std::size_t i = 0; i < schedule.problems.size(); ++i) {
        const ScheduleProblem& p = schedule.problems[i];
        out += (i ? ",\n" : "\n");
        out += "    {\"handle\": " + jsonString(HandleText(p.handle)) +
               ", \"block\": " + jsonString(p.block) + ", \"problem\": " + jsonString(p.what) + "}";
    }
    out += "]\n}\n";
    return out;
}

std::string ScheduleText(const Schedule& schedule) {
    std::vector<ScheduleLine> lines = ScheduleLines(schedule);
    // Section titles stand in the description column, as a table row of their own.
    for (ScheduleLine& line : lines)
        if (line.kind == LineKind::Section) std::swap(line.cells[0], line.cells[2]);
    std::array<std::size_t, kScheduleColumns> width{};
    for (const ScheduleLine& line : lines)
        for (int c = 0; c < kScheduleColumns; ++c)
            width[c] = std::max(width[c], characters(line.cells[c]));
    auto padded = [&](const std::string& text, int column, bool right) {
        const std::string fill(width[column] - characters(text), ' ');
        return right ? fill + text : text + fill;
    };
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ScheduleLine& line = lines[i];
        out += "|";
        for (int c = 0; c < kScheduleColumns; ++c) {
            const bool right = c == 0 || c >= kFirstQuantityColumn;
            out += " " +
                   padded(validUtf8(line.cells[c]), c, right && line.kind != LineKind::Header) +
                   " |";
        }
        out += "\n";
        if (i == 0) {
            out += "|";
            for (int c = 0; c < kScheduleColumns; ++c) {
                const bool right = c == 0 || c >= kFirstQuantityColumn;
                out += std::string(width[c] + 1, '-') + (right ? ":|" : "-|");
            }
            out += "\n";
        }
    }
    for (const ScheduleProblem& p : schedule.problems)
        out += "not counted: " + validUtf8(ProblemText(p)) + "\n";
    return out;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string& error) {
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    const std::string temporary = path + ".wendu-tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = path + ": cannot be written (" + std::strerror(errno) + ")";
            return false;
        }
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.flush();
        if (!file) {
            error = path + ": writing failed (" + std::strerror(errno) + ")";
            file.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be replaced (" + std::strerror(errno) + ")";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace wendu
