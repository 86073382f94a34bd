#include "host/session/command_help.h"

#include <map>

#include "host/session/input_language.h"

namespace wendu::host {

const std::vector<HostCommandHelp>& hostCommandHelp() {
    static const std::vector<HostCommandHelp> table = {
        {"LINE", "straight lines, point after point", "first point; next point ... (Enter ends)"},
        {"PLINE", "a polyline of straight and arc segments",
         "start point; next point or [Arc/Close] ... (Arc: end point of arc or [Line/Close])"},
        {"CIRCLE", "a circle by centre and radius", "center point; radius"},
        {"ARC", "an arc through three points", "start point; second point; end point"},
        {"-LAYER", "make, set, colour, lock, freeze or switch off layers",
         "option [Make/Set/New/Color/Lock/Unlock/Freeze/Thaw/On/Off]; (Color: colour number); "
         "layer name ... (Enter ends)"},
        {"UCS", "the user coordinate system: origin and rotation, or World",
         "origin or [World]; rotation angle about Z"},
        {"ERASE", "erases the selected objects", "objects (a selection, Enter ends)"},
        {"LIST", "what a picked entity is: kind, layer, handle, key values", "object"},
        {"UNDO", "takes back the last commands", "number of operations <1>"},
        {"U", "takes back the last command", ""},
        {"REDO", "does the last undone command again", ""},
        {"ZOOM", "the part of the drawing -PLOT shows",
         "corner of window or [All/Extents/Window]; "
         "opposite corner"},
        {"REGEN", "regenerates the drawing (forgets the curves built for picking)", ""},
        {"-PLOT", "writes the drawing to a PNG, SVG or PDF file",
         "plot file name; paper [A4/A3/A2/A1/A0/Fit] (or WxH in mm); orientation "
         "[Landscape/Portrait]; scale 1:N or [Fit]"},
        {"SAVE", "saves the drawing (to --out, or asks for a path)", "file name <the target>"},
        {"QSAVE", "saves the drawing to its file without asking, once it has one",
         "(without a file: file name)"},
        {"SAVEAS", "saves the drawing to another file, which becomes its file", "file name"},
        {"OPEN", "opens another drawing (asks to save unsaved changes first)",
         "(save changes? [Yes/No/Cancel]); file name"},
        {"QUIT", "ends the session (asks to save unsaved changes)",
         "(save changes? [Yes/No/Cancel])"},
        {"HELP", "this list, or the questions of one command (HELP NAME; also ?)", ""},
        {"MENULOAD", "loads a menu file", "menu file name"},
        {"MENUUNLOAD", "unloads a menu group", "menu group name"},
        {"-VBALOAD", "records a macro project", "macro project file"},
        {"-VBARUN", "runs a macro by name", "macro name"},
    };
    return table;
}

std::string pluginCommandSummary(const std::string& globalName) {
    static const std::map<std::string, std::string> summaries = {
        {"W_Koszowa", "rounds the corner of two road edges with a three-arc basket curve"},
        {"W_Kilometraz", "writes the chainage below sign posts along a road axis"},
        {"W_Likwidacja", "marks signs, markings and descriptions for removal"},
        {"W_Wyspy", "a traffic island at a roundabout arm with its road edges"},
        {"Wyspy", "a traffic island at a roundabout arm with its road edges"},
        {"W_Swiatla", "places traffic signal heads with their descriptions"},
        {"W_Strzalki", "places the direction arrows P-8A to P-9B"},
        {"W_Linie", "line markings P-1A to P-25 along a road line"},
        {"W_InfoTab", "an information table: a framed panel around a text"},
        {"E4", "direction plate E-4 with a text of your own"},
        {"E5", "direction plate E-5 with a text of your own"},
        {"E17a", "town name plate E-17a"},
        {"E18a", "end of town plate E-18a"},
        {"E21", "information plate E-21"},
        {"Koty", "elevation markers with the height of each point"},
        {"Spadek", "a slope line with its slope symbol"},
        {"Skarpa", "hatches an embankment or cutting with ticks"},
        {"W_Wspolrzedne", "labels a point with its coordinates on a leader"},
        {"Znaki", "road signs on posts from the catalogue, with descriptions"},
        {"W_Ustawienia", "the drawing's settings: state layers, scales, grouping"},
        {"W_Menu", "switches the menu group on and off"},
        {"WenduMan", "opens the user manual"},
    };
    for (const auto& [name, summary] : summaries)
        if (sameName(name, globalName)) return summary;
    return {};
}

}  // namespace wendu::host
