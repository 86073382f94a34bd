// The schedule as a spreadsheet workbook, written with libxlsxwriter: the form on the sheet
// "Zestawienie" with its quantities as numbers (two decimals for metres and square metres,
// whole numbers for pieces), units in their own column, bold totals, the header frozen and
// the columns as wide as their texts; the descriptions that could not be counted on the sheet
// "Błędy". Installed as the plug-in's workbook writer when the program starts.
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "schedule/schedule_files.h"
#include "schedule/schedule_lines.h"
#include "schedule/workbook_export.h"

namespace wendu::app {

namespace {

std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

struct Formats {
    lxw_format *header, *section, *text, *number2, *number0, *totalText, *total2, *total0;
};

lxw_format* framed(lxw_workbook* book, bool bold, const char* numbers) {
    lxw_format* f = workbook_add_format(book);
    format_set_border(f, LXW_BORDER_THIN);
    if (bold) format_set_bold(f);
    if (numbers) format_set_num_format(f, numbers);
    return f;
}

Formats formatsOf(lxw_workbook* book) {
    Formats f{};
    f.header = framed(book, true, nullptr);
    format_set_align(f.header, LXW_ALIGN_CENTER);
    format_set_bg_color(f.header, 0xDDDDDD);
    f.section = framed(book, true, nullptr);
    f.text = framed(book, false, nullptr);
    f.number2 = framed(book, false, "0.00");
    f.number0 = framed(book, false, "0");
    f.totalText = framed(book, true, nullptr);
    f.total2 = framed(book, true, "0.00");
    f.total0 = framed(book, true, "0");
    return f;
}

void writeForm(lxw_worksheet* sheet, const Schedule& schedule, const Formats& f) {
    const std::vector<ScheduleLine> lines = ScheduleLines(schedule);
    std::vector<std::size_t> widths(kScheduleColumns, 4);
    lxw_row_t r = 0;
    for (const ScheduleLine& line : lines) {
        switch (line.kind) {
            case LineKind::Header:
                for (int c = 0; c < kScheduleColumns; ++c)
                    worksheet_write_string(sheet, r, c, line.cells[c].c_str(), f.header);
                break;
            case LineKind::Section:
                worksheet_merge_range(sheet, r, 0, r, kScheduleColumns - 1, line.cells[0].c_str(),
                                      f.section);
                break;
            case LineKind::Row:
            case LineKind::Total: {
                const bool total = line.kind == LineKind::Total;
                const bool pieces = line.row->unit == ScheduleUnit::Pieces;
                lxw_format* text = total ? f.totalText : f.text;
                lxw_format* number =
                    pieces ? (total ? f.total0 : f.number0) : (total ? f.total2 : f.number2);
                if (line.cells[0].empty())
                    worksheet_write_blank(sheet, r, 0, text);
                else
                    worksheet_write_number(sheet, r, 0, std::stod(line.cells[0]), f.number0);
                for (int c = 1; c < kFirstQuantityColumn; ++c)
                    worksheet_write_string(sheet, r, c, line.cells[c].c_str(), text);
                for (int s = 0; s < kScheduleStates; ++s)
                    worksheet_write_number(sheet, r, kFirstQuantityColumn + s,
                                           RoundedQuantity(line.row->quantities[s], line.row->unit),
                                           number);
                worksheet_write_number(sheet, r, kFirstQuantityColumn + kScheduleStates,
                                       RoundedQuantity(line.row->total(), line.row->unit), number);
                break;
            }
        }
        if (line.kind != LineKind::Section)
            for (int c = 0; c < kScheduleColumns; ++c)
                widths[c] = std::max(widths[c], characters(line.cells[c]));
        ++r;
    }
    for (int c = 0; c < kScheduleColumns; ++c)
        worksheet_set_column(sheet, c, c, static_cast<double>(widths[c]) + 2, nullptr);
    worksheet_freeze_panes(sheet, 1, 0);
}

void writeProblems(lxw_worksheet* sheet, const Schedule& schedule, const Formats& f) {
    const char* titles[] = {"Uchwyt", "Blok", "Błąd"};
    std::size_t widths[] = {8, 8, 8};
    for (int c = 0; c < 3; ++c) worksheet_write_string(sheet, 0, c, titles[c], f.header);
    lxw_row_t r = 1;
    for (const ScheduleProblem& p : schedule.problems) {
        const std::string cells[] = {HandleText(p.handle), p.block, p.what};
        for (int c = 0; c < 3; ++c) {
            worksheet_write_string(sheet, r, c, cells[c].c_str(), f.text);
            widths[c] = std::max(widths[c], characters(cells[c]));
        }
        ++r;
    }
    for (int c = 0; c < 3; ++c)
        worksheet_set_column(sheet, c, c, static_cast<double>(widths[c]) + 2, nullptr);
}

// Written beside the target and renamed over it when complete, so that a failed write leaves
// an existing workbook as it was.
bool writeWorkbook(const Schedule& schedule, const std::string& path, std::string& error) {
    const std::string temporary = path + ".wendu-tmp";
    lxw_workbook* book = workbook_new(temporary.c_str());
    if (!book) {
        error = path + ": the workbook cannot be made";
        return false;
    }
    const Formats f = formatsOf(book);
    writeForm(workbook_add_worksheet(book, "Zestawienie"), schedule, f);
    if (!schedule.problems.empty())
        writeProblems(workbook_add_worksheet(book, "Błędy"), schedule, f);
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        error = path + ": " + lxw_strerror(closed);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be replaced";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The program has a workbook library: the schedule command offers the workbook.
const bool installed = (SetWorkbookWriter(&writeWorkbook), true);

}  // namespace

}  // namespace wendu::app
