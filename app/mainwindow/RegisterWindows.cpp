#include "app/mainwindow/RegisterWindows.h"

#include "foundation/WindowRegistry.h"

void RegisterProgramWindows()
{
    // Filled as the windows of the subsystems land (one line per subsystem's registration routine).
    (void)WindowRegistry::instance();
}
