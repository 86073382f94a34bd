// The native macro project of the areal markings: what `_-vbarun NAME` runs for the menu's
// macro rows P10 ... PTekst, one file each, and the command P21 of our own.
#pragma once

namespace wendu {

void P10Macro();     // P-10 pedestrian crossing, with a P-11 beside it when asked
void P11Macro();     // P-11 cycle crossing
void P15Macro();     // P-15 give-way triangle
void P16Macro();     // P-16 "STOP"
void P17Macro();     // P-17 bus-stop line
void P18Macro();     // P-18 parking bays (the menu row typed as P19)
void P20Macro();     // P-20 reserved stopping place ("envelope")
void P22Macro();     // P-22 "BUS"
void P23Macro();     // P-23 bicycle
void P24Macro();     // P-24 wheelchair
void PTekstMacro();  // a text painted on the carriageway

// "P21": the area closed to traffic, hatched with diagonal stripes.
inline constexpr char kClosedAreaCommandName[] = "P21";
void P21Command();

}  // namespace wendu
