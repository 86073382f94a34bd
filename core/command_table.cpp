#include "core/command_table.h"

#include <array>
#include <vector>

#include "annotations/chainage_command.h"
#include "annotations/coordinates_command.h"
#include "annotations/elevation_command.h"
#include "annotations/info_table_command.h"
#include "annotations/removal_command.h"
#include "annotations/scarp_command.h"
#include "annotations/slope_command.h"
#include "core/about_box.h"
#include "core/host.h"
#include "core/menu_commands.h"
#include "islands/basket_curve.h"
#include "islands/island_command.h"
#include "markings/areal/areal_macros.h"
#include "markings/arrow_command.h"
#include "markings/line_command.h"
#include "schedule/schedule_command.h"
#include "signals/signals_command.h"
#include "signs/grey_signs_command.h"
#include "signs/plate_commands.h"
#include "signs/settings_command.h"
#include "signs/settings_dialog.h"
#include "signs/signs_command.h"
#include "swept/swept_macro.h"

namespace wendu {

namespace {

// Global name, local name, handler, macro. A row with neither handler nor macro is a command
// whose logic is not in this build yet.
constexpr std::array<CommandRow, 53> kRows{{
    {"OWendu", "OWendu", nullptr, "OWendu"},
    {"WenduMan", "WenduMan", &OpenManual, nullptr},
    {"W_Menu", "W_Menu", &ToggleMenu, nullptr},
    {"W_Koszowa", "W_Koszowa", &BasketCurveCommand, nullptr},
    {"W_Kilometraz", "W_Kilometraz", &W_Kilometraz, nullptr},
    {"W_Likwidacja", "W_Likwidacja", &W_Likwidacja, nullptr},
    {"W_Wyspy", "W_Wyspy", &W_Wyspy, nullptr},
    {"W_Swiatla", "W_Swiatla", &W_Swiatla, nullptr},
    {"W_Strzalki", "W_Strzalki", &W_Strzalki, nullptr},
    {"W_Linie", "W_Linie", &W_Linie, nullptr},
    {"W_InfoTab", "W_InfoTab", &W_InfoTab, nullptr},
    {"E4", "E4", &E4, nullptr},
    {"E5", "E5", &E5, nullptr},
    {"E17a", "E17a", &E17a, nullptr},
    {"E18a", "E18a", &E18a, nullptr},
    {"E21", "E21", &E21, nullptr},
    {"Koty", "Koty", &Koty, nullptr},
    {"Spadek", "Spadek", &Spadek, nullptr},
    {"Skarpa", "Skarpa", &Skarpa, nullptr},
    {"W_Wspolrzedne", "W_Wspolrzedne", &W_Wspolrzedne, nullptr},
    // The macro project is loaded here.
    {"SzaryZnak", "SzaryZnak", nullptr, "ChangeToGrey"},
    {"Trajektoria", "Trajektoria", nullptr, "Przejezdnosci"},
    {"Wyspy", "Wyspy", nullptr, "Wyspy"},
    {"Znaki", "Znaki", &Znaki, nullptr},
    {"Zestaw", "Zestaw", nullptr, "BlockZest"},
    {"E1T", "E1T", nullptr, "E1T"},
    {"FT", "FT", nullptr, "FT"},
    {"E1R", "E1R", nullptr, "E1R"},
    {"E1RFill", "E1RFill", nullptr, "E1RFill"},
    {"E1ID", "E1ID", nullptr, "E1ID"},
    {"E1OD", "E1OD", nullptr, "E1OD"},
    {"E1Arc", "E1Arc", nullptr, "E1Arc"},
    {"E1A", "E1A", nullptr, "E1A"},
    {"E1Am", "E1Am", nullptr, "E1Am"},
    {"E1AArc", "E1AArc", nullptr, "E1AArc"},
    {"P10", "P10", nullptr, "P10"},
    {"P11", "P11", nullptr, "P11"},
    {"P15", "P15", nullptr, "P15"},
    {"P16", "P16", nullptr, "P16"},
    {"P17", "P17", nullptr, "P17"},
    {"P18", "P19", nullptr, "P18"},  // the one row whose local name differs
    {"P20", "P20", nullptr, "P20"},
    {"P22", "P22", nullptr, "P22"},
    {"P23", "P23", nullptr, "P23"},
    {"P24", "P24", nullptr, "P24"},
    {"PTekst", "PTekst", nullptr, "PTekst"},
    {"Kierunek", "Kierunek", nullptr, "TabKier"},
    {"F3", "F3", nullptr, "F3"},
    {"F4", "F4", nullptr, "F4"},
    {"F10", "F10", nullptr, "F10"},
    {"Klotoida", "Klotoida", nullptr, "Kloto"},
    {"BonLine", "BonLine", nullptr, "BonPoly"},
    {"Ustawienia", "Ustawienia", nullptr, "Ustawienia"},
}};

// The native macro project: each macro lives with the commands of its kind, one file each.
const std::vector<MacroRow>& macroRows() {
    static const std::vector<MacroRow> rows{
        {"P10", &P10Macro}, {"P11", &P11Macro}, {"P15", &P15Macro}, {"P16", &P16Macro},
        {"P17", &P17Macro}, {"P18", &P18Macro}, {"P20", &P20Macro}, {"P22", &P22Macro},
        {"P23", &P23Macro}, {"P24", &P24Macro}, {"PTekst", &PTekstMacro},
        {kScheduleMacro, &ScheduleMacro},
        {kGreySignsMacro, &GreySignsMacro},
        {kAboutMacro, &AboutMacro},
        {kSettingsMacro, &SettingsMacro},
        {"Przejezdnosci", &PrzejezdnosciMacro},
    };
    return rows;
}

}  // namespace

std::span<const MacroRow> NativeMacroTable() {
    return macroRows();
}

std::span<const CommandRow> CommandsAfterTable() {
    static const std::array<CommandRow, 2> rows{{
        {kSettingsCommandName, kSettingsCommandName, &SettingsCommand, nullptr},
        // The area closed to traffic has no macro row: a command of our own.
        {kClosedAreaCommandName, kClosedAreaCommandName, &P21Command, nullptr},
    }};
    return rows;
}

std::span<const CommandRow> CommandTable() {
    return kRows;
}

const CommandRow* FindCommand(const std::string& globalName) {
    for (const CommandRow& row : kRows)
        if (globalName == row.globalName) return &row;
    return nullptr;
}

std::function<void()> HandlerOf(const CommandRow& row) {
    if (row.handler) return row.handler;
    if (row.macro) return [macro = std::string(row.macro)] { MacroCommand(macro); };
    return [command = std::string(row.globalName)] { CommandNotAvailable(command); };
}

void CommandNotAvailable(const std::string& command) {
    currentHost().print("\n" + command + ": this command is not available in this build yet.");
}

}  // namespace wendu
