// scaffold/new_project.h -- the new-project command.
#pragma once

#include "common/platform.h"

// Asks where the new site script goes and lays out the project there from
// the program's resources. False when something could not be created or
// written. The path of the script written, when asked for, is empty unless
// the script was written.
bool NewProject(WindowHandle owner, Text* createdScript = nullptr);
