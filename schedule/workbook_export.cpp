#include "schedule/workbook_export.h"

namespace wendu {

namespace {

WorkbookWriter& installed() {
    static WorkbookWriter writer = nullptr;
    return writer;
}

}  // namespace

void SetWorkbookWriter(WorkbookWriter writer) {
    installed() = writer;
}

WorkbookWriter InstalledWorkbookWriter() {
    return installed();
}

}  // namespace wendu
