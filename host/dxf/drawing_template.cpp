// The drawing every new drawing starts from: a minimal valid R2010 drawing in metres with
// layer "0", the standard line types, the text style "Standard", model and paper space with
// their layouts and the named-objects dictionary. The paper limits ($PLIMMIN, $PLIMMAX) are an
// A3 sheet in the drawing's unit, metres: readers that size their printed page from them
// would otherwise take 420 by 297 metres. Arrow heads of leaders ($DIMASZ) are 0.25 m, where
// readers would take a metric default of 2.5 units, which in metres is far too long; the
// other sizes of dimensions (text, gaps, extension lines, centre marks) are the metric
// defaults in metres likewise. The dimension style "Standard" (drawing_template_tables.cpp)
// carries the same values: readers take a leader's sizes from its style, not the header.
#include "host/dxf/drawing_template.h"

#include <string>

#include "host/dxf/drawing_template_parts.h"

namespace wendu::host {

std::string_view templateHeaderAndClasses() {
    static const char text[] = R"DXF(  0
SECTION
  2
HEADER
  9
$ACADVER
  1
AC1024
  9
$ACADMAINTVER
 70
6
  9
$DWGCODEPAGE
  3
ANSI_1252
  9
$INSBASE
 10
0.0
 20
0.0
 30
0.0
  9
$EXTMIN
 10
0.0
 20
0.0
 30
0.0
  9
$EXTMAX
 10
100.0
 20
100.0
 30
0.0
  9
$LIMMIN
 10
0.0
 20
0.0
  9
$LIMMAX
 10
420.0
 20
297.0
  9
$PLIMMIN
 10
0.0
 20
0.0
  9
$PLIMMAX
 10
0.42
 20
0.297
  9
$LTSCALE
 40
1.0
  9
$DIMASZ
 40
0.25
  9
$DIMEXO
 40
0.0625
  9
$DIMEXE
 40
0.125
  9
$DIMTXT
 40
0.25
  9
$DIMCEN
 40
0.25
  9
$DIMGAP
 40
0.0625
  9
$TEXTSTYLE
  7
Standard
  9
$CLAYER
  8
0
  9
$CELTYPE
  6
ByLayer
  9
$CECOLOR
 62
256
  9
$DIMSTYLE
  2
Standard
  9
$LUNITS
 70
2
  9
$LUPREC
 70
3
  9
$AUNITS
 70
0
  9
$INSUNITS
 70
6
  9
$MEASUREMENT
 70
1
  9
$PDMODE
 70
0
  9
$PDSIZE
 40
0.0
  9
$HANDSEED
  5
40
  0
ENDSEC
  0
SECTION
  2
CLASSES
  0
CLASS
  1
LAYOUT
  2
AcDbLayout
  3
ObjectDBX Classes
 90
0
 91
2
280
0
281
0
  0
ENDSEC
)DXF";
    return std::string_view(text, sizeof text - 1);
}

std::string_view templateBlocksAndEntities() {
    static const char text[] = R"DXF(  0
SECTION
  2
BLOCKS
  0
BLOCK
  5
20
330
1F
100
AcDbEntity
  8
0
100
AcDbBlockBegin
  2
*Model_Space
 70
0
 10
0.0
 20
0.0
 30
0.0
  3
*Model_Space
  1

  0
ENDBLK
  5
21
330
1F
100
AcDbEntity
  8
0
100
AcDbBlockEnd
  0
BLOCK
  5
1C
330
1B
100
AcDbEntity
 67
1
  8
0
100
AcDbBlockBegin
  2
*Paper_Space
 70
0
 10
0.0
 20
0.0
 30
0.0
  3
*Paper_Space
  1

  0
ENDBLK
  5
1D
330
1B
100
AcDbEntity
 67
1
  8
0
100
AcDbBlockEnd
  0
ENDSEC
  0
SECTION
  2
ENTITIES
  0
ENDSEC
)DXF";
    return std::string_view(text, sizeof text - 1);
}

std::string_view newDrawingTemplate() {
    static const std::string text =
        std::string(templateHeaderAndClasses()) + "\n" + std::string(templateTables()) + "\n" +
        std::string(templateBlocksAndEntities()) + "\n" + std::string(templateObjects());
    return text;
}

}  // namespace wendu::host

#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"

namespace wendu::host {

Database Database::makeNew() {
    Database db;
    ReadResult result = readDxf(newDrawingTemplate(), db);
    (void)result;  // the template is ours and always reads
    return db;
}

}  // namespace wendu::host
