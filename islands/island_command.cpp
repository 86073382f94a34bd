/*
 * Runs the island command on a new Wyspa for each call.
 */
#include "islands/island_command.h"

#include "islands/wyspa.h"

namespace wendu {

void W_Wyspy() {
    Wyspa island;
    island.run();
}

}  // namespace wendu
